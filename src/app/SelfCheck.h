#pragma once
// `pakrun --self-check`: proves that an installed program starts and that File>New finds
// its template, without anyone at the screen.

namespace pakrun {

class CPakrunApp;

/// With the application started (InitInstance done), presses File>New as the menu does and
/// compares the new window's text with the template that File>New reads. Prints the
/// template's path and the window's title on stdout and returns 0 when the window holds the
/// template's text; returns 1, with the reason on stderr, when the template is missing or
/// empty, or the window is not there or shows something else.
int RunSelfCheck(CPakrunApp& app);

} // namespace pakrun
