#pragma once
// Tab frames: the page area of a multi-page dialog drawn as a notebook, a
// raised frame with a row of equally wide tabs along its top, the selected
// tab open towards the page. Tab i (1-based) is control lastctl + i; the
// dialog redraws the frame with another tab selected when one is clicked.

#include <string>
#include <vector>

// The frame (x1, y1)-(x2, y2) with n tabs of width tw, tab k selected;
// registers the tabs and returns lastctl + n.
void tabframe(int x1, int y1, int x2, int y2, int n, const std::vector<std::string>& captions, int tw, int k,
              int& lastctl);
// Copies n points into graphx/graphy and draws them as a closed outline, or
// filled when fill != 0, in colour c.
void tabpoly(const int* px, const int* py, int n, int fill, int c);
// Registers the tabs and draws their outlines and captions, given the ten
// outline points of tabframe.
void tabcaptions(const int* px, const int* py, int n, const std::vector<std::string>& captions, int tw, int k,
                 int& lastctl);
