/*
 * Writes a shifted local date over the editor's text.
 */
#include "../shared/ids.h"
#include "edit_commands.h"
#include "kit/kit.h"

namespace ruvo {

void stampDate() {
  // 29 February 2024 gives 02/28/2026.
  const kit::Date inTwoYears = kit::shiftDate(kit::nowDate(), kit::UNIT_YEARS, 2);
  kit::setControlText(EDITOR_GADGET, kit::formatDateMask(u"%mm/%dd/%yyyy", inTwoYears));
}

}  // namespace ruvo
