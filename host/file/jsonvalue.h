// A JSON value as the reader of score files holds one piece of a file (a cell, a record, a
// field before the cells): null, true or false, a number (a whole one signed, or unsigned past
// the signed range; any other a double), text, a list, or an object whose fields keep the
// file's order. Destroying one never allocates (the JSON library's trees do, which under
// exhausted memory ends the program), and a list or object that grows moves its values rather
// than copying them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace finalehost {

class JsonValue {
 public:
  struct Field;
  using List = std::vector<JsonValue>;
  using Fields = std::vector<Field>;

  // Defined below, where a field is a complete type.
  JsonValue();
  explicit JsonValue(bool value);
  explicit JsonValue(int64_t value);
  explicit JsonValue(uint64_t value);
  explicit JsonValue(double value);
  explicit JsonValue(std::string value);
  static JsonValue EmptyList();
  static JsonValue EmptyObject();

  bool IsNull() const { return std::holds_alternative<std::monostate>(value_); }
  bool IsBoolean() const { return std::holds_alternative<bool>(value_); }
  bool IsInteger() const { return std::holds_alternative<int64_t>(value_); }
  bool IsUnsigned() const { return std::holds_alternative<uint64_t>(value_); }
  bool IsFloat() const { return std::holds_alternative<double>(value_); }
  bool IsString() const { return std::holds_alternative<std::string>(value_); }
  bool IsList() const { return std::holds_alternative<List>(value_); }
  bool IsObject() const { return std::holds_alternative<Fields>(value_); }

  // The value of its kind; asked of a value of another kind, these are undefined.
  bool Boolean() const { return *std::get_if<bool>(&value_); }
  int64_t Integer() const { return *std::get_if<int64_t>(&value_); }
  uint64_t Unsigned() const { return *std::get_if<uint64_t>(&value_); }
  double Float() const { return *std::get_if<double>(&value_); }
  const std::string& String() const { return *std::get_if<std::string>(&value_); }
  const List& Items() const { return *std::get_if<List>(&value_); }
  List& Items() { return *std::get_if<List>(&value_); }
  const Fields& FieldsInOrder() const { return *std::get_if<Fields>(&value_); }
  Fields& FieldsInOrder() { return *std::get_if<Fields>(&value_); }

  // Whether the value is the text `text`.
  bool IsText(std::string_view text) const { return IsString() && String() == text; }
  // Of a list, the items; of an object, the fields; else 0.
  size_t Size() const;
  // Of a list, item `index` (below Size()).
  const JsonValue& operator[](size_t index) const { return Items()[index]; }
  // Of an object, the field `name`, or null when it has none (or is no object).
  const JsonValue* Find(std::string_view name) const;

 private:
  explicit JsonValue(List items);
  explicit JsonValue(Fields fields);

  std::variant<std::monostate, bool, int64_t, uint64_t, double, std::string, List, Fields> value_;
};

struct JsonValue::Field {
  std::string name;
  JsonValue value;
};

inline JsonValue::JsonValue() = default;
inline JsonValue::JsonValue(bool value) : value_(value) {}
inline JsonValue::JsonValue(int64_t value) : value_(value) {}
inline JsonValue::JsonValue(uint64_t value) : value_(value) {}
inline JsonValue::JsonValue(double value) : value_(value) {}
inline JsonValue::JsonValue(std::string value) : value_(std::move(value)) {}
inline JsonValue::JsonValue(List items) : value_(std::move(items)) {}
inline JsonValue::JsonValue(Fields fields) : value_(std::move(fields)) {}
inline JsonValue JsonValue::EmptyList() { return JsonValue(List()); }
inline JsonValue JsonValue::EmptyObject() { return JsonValue(Fields()); }

inline size_t JsonValue::Size() const {
  if (IsList()) return Items().size();
  if (IsObject()) return FieldsInOrder().size();
  return 0;
}

inline const JsonValue* JsonValue::Find(std::string_view name) const {
  if (!IsObject()) return nullptr;
  for (const Field& field : FieldsInOrder()) {
    if (field.name == name) return &field.value;
  }
  return nullptr;
}

}  // namespace finalehost
