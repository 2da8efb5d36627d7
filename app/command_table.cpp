/*
 * Holds the menu's command identifiers and their handler functions in one constant table, which
 * runCommand searches from the top.
 */
#include "command_table.h"

#include "../commands/edit_commands.h"
#include "../documents/document_commands.h"
#include "../shared/ids.h"
#include "help_commands.h"

namespace ruvo {
namespace {

struct Command {
  int id;
  void (*handler)();
};

constexpr Command COMMANDS[] = {
    {CMD_OPEN, openDocument}, {CMD_SAVE, saveDocument},    {CMD_QUIT, quitProgram},
    {CMD_INFO, showInfo},     {CMD_COPY_ALL, copyAllText}, {CMD_PASTE, pasteText},
    {CMD_DATE, stampDate},    {CMD_ABOUT, showAbout},
};

}  // namespace

// Returning at the first match ends the search, so of two rows with the same identifier only the
// earlier would run.
void runCommand(int command) {
  for (const Command& entry : COMMANDS)
    if (entry.id == command) return entry.handler();
}

}  // namespace ruvo
