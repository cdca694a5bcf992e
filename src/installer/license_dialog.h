// LICENSEDLG, shown before the installation when the script has a license
// text: the user accepts the license or declines it.
#pragma once

namespace qrx {

class HtmlViewer;

// Shows LICENSEDLG with the session's license title and text in `viewer` (the
// placeholder shows the text when null); 1 for Accept (also when the dialog
// cannot be made), 0 for Decline.
int ShowLicense(HtmlViewer* viewer);

}  // namespace qrx
