/*
 * Finds a control's accessible text by its control-table index.
 */
#include "panel/accessible_text.h"

namespace dalvenix::panel {

const AccessibleText& accessible_text(ControlId id) { return kAccessibleText[index_of(id)]; }

}  // namespace dalvenix::panel
