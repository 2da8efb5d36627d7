// Edit > Copy All, Paste and Date.
#pragma once

namespace ruvo {

// Puts the editor's whole text on the clipboard, then binds Ctrl+C to itself.
void copyAllText();

// Replaces the editor's whole text with the clipboard's, then binds Ctrl+V.
void pasteText();

// Replaces the editor's whole text with the date two years from today.
void stampDate();

}  // namespace ruvo
