// Faces that stand in for the ones the program asks for, where those are not
// installed.
#pragma once

namespace kit::qt {

// Asks Qt for the free face drawn after each face the program names, where
// the named face is not installed and the free one is; elsewhere the
// system's own choice stands. Needs the application (its font database).
void substituteMissingFaces();

}  // namespace kit::qt
