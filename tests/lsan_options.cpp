// LeakSanitizer reads its suppressions (leaks inside fontconfig, X11 and SDL2,
// caches those libraries keep for the process) from tools/lsan.supp.
extern "C" const char* __lsan_default_options()
{
    return "suppressions=" VARDEL_SOURCE_DIR "/tools/lsan.supp";
}
