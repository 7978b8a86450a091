#pragma once
// A view that shows a web page draws it through a window of its own that is never shown (Qt
// Quick's offscreen window, named "Offscreen"). It is no window of the program: screen readers
// must not list it beside the program's windows. The pages made here keep every such window
// out of the accessibility tree.
class QWebEnginePage;

namespace web {

// Keeps the offscreen windows of the program's web views out of the accessibility tree: those
// there are now, those a view of page makes when it shows a page, and any the accessibility
// layer meets first.
void keepOffscreenWindowsFromScreenReaders(QWebEnginePage* page);

}  // namespace web
