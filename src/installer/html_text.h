// The text conversions of the HTML viewer: whether a text is HTML, the
// document handed to the browser control, and the plain-text rendering shown
// in the placeholder control when no browser control is available.
#pragma once

#include <string>
#include <vector>

namespace qrx {

// True when the text has a closing tag: "</" with a ">" at offsets 2 to 19
// from the "<".
bool LooksLikeHtml(const std::u16string& text);

// Runs of n >= 2 CR LF pairs become n - 1 "<br>"; each space after a space
// becomes "&nbsp;".
std::u16string PlainTextToHtml(const std::u16string& document);

// One piece of a line of the plain rendering, bold or not.
struct TextRun {
  std::u16string text;
  bool bold = false;
};
using TextLine = std::vector<TextRun>;

// The plain rendering of a script text for a box without an HTML engine,
// keeping the text's structure: headings, paragraphs, lists and divisions on
// lines of their own with one empty line between blocks, <br> as a line
// break, list items as "• item" (numbered in <ol>), <b>, <strong> and
// headings bold, <style>, <script> and <head> content dropped, other tags
// removed. For an HTML text white space folds into single spaces, lines start
// and end without one, entities are decoded (named ones of a short list and
// numeric ones; anything else stays as written) and no more than one empty
// line follows another. A text that is not HTML keeps its own line ends and
// entities; runs of spaces there collapse to one.
std::vector<TextLine> HtmlToTextLines(const std::u16string& text);

// HtmlToTextLines as one text: the lines joined by CR LF, bold dropped.
std::u16string HtmlToPlainText(const std::u16string& text);

// The whole document for the browser control, before encoding: the built-in
// head, then the text (as its own document when it starts with "<html>",
// otherwise with the default style), converted by PlainTextToHtml when the
// text is not HTML.
std::u16string BuildHtmlDocument(const std::u16string& text);

// BuildHtmlDocument encoded as UTF-8 behind the byte-order mark EF BB BF.
std::string HtmlDocumentBytes(const std::u16string& text);

}  // namespace qrx
