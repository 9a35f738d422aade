#pragma once
// The structure viewer's reports shown in the text browser.

// The atom and peak list (browser source 3).
void atomlist();
// The general-information report (browser source 4).
void GenInfo();
