/*
 * Heap duplication for descriptor values: Duplicate copies an element through its own copy
 * constructor, and a list's copy duplicates every child in turn, so nested lists are copied to the
 * bottom and a copy never shares elements with its source.
 */
#include "framework/graphics/DataElement.h"

#include <utility>

namespace Kit {

DataElement* SingleDataElement::Duplicate() const { return new SingleDataElement(*this); }

ListDataElement::ListDataElement(const ListDataElement& other) : DataElement(true) {
  mElementVector.reserve(other.mElementVector.size());
  for (const DataElement* element : other.mElementVector)
    mElementVector.push_back(element->Duplicate());
}

ListDataElement& ListDataElement::operator=(const ListDataElement& other) {
  if (this == &other) return *this;
  // Duplicated first: the source may be one of our own elements.
  std::vector<DataElement*> copies;
  copies.reserve(other.mElementVector.size());
  for (const DataElement* element : other.mElementVector) copies.push_back(element->Duplicate());
  // The old elements are deleted only once every copy exists, so the list is replaced in one step.
  for (DataElement* element : mElementVector) delete element;
  mElementVector = std::move(copies);
  return *this;
}

ListDataElement::~ListDataElement() {
  for (DataElement* element : mElementVector) delete element;
}

DataElement* ListDataElement::Duplicate() const { return new ListDataElement(*this); }

} // namespace Kit
