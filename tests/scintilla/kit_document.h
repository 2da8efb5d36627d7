// A fresh document in a Scintilla widget, set up as the kit's editor sets
// one up: no style bytes, UTF-8, CR LF line ends. Shared by the programs
// that compare our Scintilla with upstream's.
#pragma once

#include <ScintillaEditBase.h>

inline void useKitDocument(ScintillaEditBase& editor) {
  const auto document = editor.send(SCI_CREATEDOCUMENT, 0, SC_DOCUMENTOPTION_STYLES_NONE);
  editor.send(SCI_SETDOCPOINTER, 0, document);
  editor.send(SCI_RELEASEDOCUMENT, 0, document);
  editor.send(SCI_SETCODEPAGE, SC_CP_UTF8);
  editor.send(SCI_SETEOLMODE, SC_EOL_CRLF);
}
