#include "runtime/fields.h"

namespace mg {

void Fields::bind(const std::string& name, bool& ref) {
  bind(
      name, [&ref] { return Value(ref); }, [&ref](const Value& v) { ref = v.asBool(); });
}
void Fields::bind(const std::string& name, int& ref) {
  bind(
      name, [&ref] { return Value(ref); },
      [&ref](const Value& v) { ref = static_cast<int>(v.asInt()); });
}
void Fields::bind(const std::string& name, std::int64_t& ref) {
  bind(
      name, [&ref] { return Value(ref); }, [&ref](const Value& v) { ref = v.asInt(); });
}
void Fields::bind(const std::string& name, double& ref) {
  bind(
      name, [&ref] { return Value(ref); }, [&ref](const Value& v) { ref = v.asReal(); });
}
void Fields::bind(const std::string& name, std::string& ref) {
  bind(
      name, [&ref] { return Value(ref); }, [&ref](const Value& v) { ref = v.asText(); });
}
void Fields::bind(const std::string& name, std::vector<int>& ref) {
  bind(
      name,
      [&ref] {
        ValueList l;
        for (int i : ref) l.push_back(Value(i));
        return Value(std::move(l));
      },
      [&ref](const Value& v) {
        ref.clear();
        for (const auto& item : v.asList()) ref.push_back(static_cast<int>(item.asInt()));
      });
}
void Fields::bind(const std::string& name, Value& ref) {
  bind(
      name, [&ref] { return ref; }, [&ref](const Value& v) { ref = v; });
}
void Fields::bind(const std::string& name, Getter get, Setter set) {
  fields_[name] = Field{std::move(get), std::move(set)};
}
void Fields::op(const std::string& name, Operation fn) {
  ops_[name] = std::move(fn);
}

std::optional<Value> Fields::get(const std::string& name) const {
  auto it = fields_.find(name);
  if (it == fields_.end()) return std::nullopt;
  return it->second.get();
}

bool Fields::set(const std::string& name, const Value& v) {
  auto it = fields_.find(name);
  if (it == fields_.end() || !it->second.set) return false;
  it->second.set(v);
  return true;
}

bool Fields::call(const std::string& name, const ValueList& args) const {
  auto it = ops_.find(name);
  if (it == ops_.end()) return false;
  Operation fn = it->second;  // the operation may rebind its own table
  fn(args);
  return true;
}

std::vector<std::string> Fields::fieldNames() const {
  std::vector<std::string> out;
  for (const auto& [name, f] : fields_) out.push_back(name);
  return out;
}

}  // namespace mg
