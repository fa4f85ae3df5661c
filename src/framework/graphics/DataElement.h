#pragma once

#include <string>
#include <vector>

namespace Kit {

// A value of the font descriptor language: a word or a list of values.
class DataElement {
public:
  explicit DataElement(bool isList) : mIsList(isList) {}
  virtual ~DataElement() = default;
  // A deep heap copy owned by the caller.
  virtual DataElement* Duplicate() const = 0;

  bool mIsList;

protected:
  DataElement(const DataElement&) = default;
  DataElement& operator=(const DataElement&) = default;
};

class SingleDataElement : public DataElement {
public:
  SingleDataElement() : DataElement(false) {}
  explicit SingleDataElement(const std::string& text) : DataElement(false), mString(text) {}
  SingleDataElement(const SingleDataElement& other) = default;
  SingleDataElement& operator=(const SingleDataElement& other) = default;
  DataElement* Duplicate() const override;

  std::string mString;
};

// Owns its elements; copies are deep.
class ListDataElement : public DataElement {
public:
  ListDataElement() : DataElement(true) {}
  ListDataElement(const ListDataElement& other);
  ListDataElement& operator=(const ListDataElement& other);
  ~ListDataElement() override;
  DataElement* Duplicate() const override;

  std::vector<DataElement*> mElementVector;
};

} // namespace Kit
