// Keeps the core library non-empty while a folder has no sources yet.
