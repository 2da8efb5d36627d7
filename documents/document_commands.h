// File > Open... and File > Save.
#pragma once

namespace ruvo {

// Replaces the editor's text with a chosen file's text.
void openDocument();

// Writes the editor's text and a CR LF to a chosen file, shows the path in
// the caption, then takes one event itself.
void saveDocument();

}  // namespace ruvo
