#pragma once

class QTextBrowser;
class QUrl;

/// A QTextBrowser follows a clicked link inside itself: the text it shows is replaced by the link's
/// target, and a "file:" link shows a local file in the window. The agreement dialogs' browsers must
/// keep their text, so this turns that off (openLinks false) and hands a clicked link to openWebLink().
void keepBrowserOnItsText(QTextBrowser* browser);

/// Opens a valid http or https address in the desktop's browser (QDesktopServices) and returns true;
/// any other address (another scheme, a relative link, an invalid one) is ignored and gives false.
bool openWebLink(const QUrl& url);
