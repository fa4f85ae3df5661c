/*
 * Defines the out-of-line destructors of the two object properties.
 */
#include "gui/ObjectProperty.h"

namespace vorsk::zv::gui {

ObjectPropertyImage::~ObjectPropertyImage() = default;
ObjectPropertyShadow::~ObjectPropertyShadow() = default;

} // namespace vorsk::zv::gui
