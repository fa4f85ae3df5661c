/*
 * Gives the abstract property class its out-of-line virtual destructor.
 */
#include "logic/ObjProperty.h"

namespace vorsk::zv::logic {

ObjProperty::~ObjProperty() = default;

} // namespace vorsk::zv::logic
