// The text conversions of the HTML viewer: whether a text is HTML, the
// document handed to the browser control, and the plain-text rendering shown
// in the placeholder control when no browser control is available.
#pragma once

#include <string>

namespace qrx {

// True when the text has a closing tag: "</" with a ">" at offsets 2 to 19
// from the "<".
bool LooksLikeHtml(const std::u16string& text);

// Runs of n >= 2 CR LF pairs become n - 1 "<br>"; each space after a space
// becomes "&nbsp;".
std::u16string PlainTextToHtml(const std::u16string& document);

// Drops tags (</p> and <br> leave line breaks, <style> blocks vanish); for an
// HTML text also folds line ends into spaces and drops entities. Runs of
// spaces collapse to one.
std::u16string HtmlToPlainText(const std::u16string& text);

// The whole document for the browser control, before encoding: the built-in
// head, then the text (as its own document when it starts with "<html>",
// otherwise with the default style), converted by PlainTextToHtml when the
// text is not HTML.
std::u16string BuildHtmlDocument(const std::u16string& text);

// BuildHtmlDocument encoded as UTF-8 behind the byte-order mark EF BB BF.
std::string HtmlDocumentBytes(const std::u16string& text);

}  // namespace qrx
