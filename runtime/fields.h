#pragma once
// Named fields and operations a behaviour or store exposes, so the console (and saved games)
// can reach them by the game's own names: `Ads.score`, `call Ads.subtakeInv 12`.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "runtime/callback.h"
#include "runtime/value.h"

namespace mg {

class Fields {
 public:
  using Getter = Callback<Value()>;
  using Setter = Callback<void(const Value&)>;
  using Operation = Callback<void(const ValueList&)>;
  // The kind of value a field takes from outside (the console); the typed binds set it.
  enum class Takes { Any, Flag, Int, Int64, Number, Text, IntList };

  void bind(const std::string& name, bool& ref);
  void bind(const std::string& name, int& ref);
  void bind(const std::string& name, std::int64_t& ref);
  void bind(const std::string& name, double& ref);
  void bind(const std::string& name, std::string& ref);
  void bind(const std::string& name, std::vector<int>& ref);
  void bind(const std::string& name, Value& ref);
  void bind(const std::string& name, Getter get, Setter set = nullptr, Takes takes = Takes::Any);
  void op(const std::string& name, Operation fn);

  bool hasField(const std::string& name) const { return fields_.count(name) != 0; }
  bool hasOp(const std::string& name) const { return ops_.count(name) != 0; }
  std::optional<Value> get(const std::string& name) const;
  // False when there is no such field or it is read-only.
  bool set(const std::string& name, const Value& v);
  // Empty when the field takes `v`, else what it wants instead ("true or false").
  std::string refusal(const std::string& name, const Value& v) const;
  bool call(const std::string& name, const ValueList& args) const;
  std::vector<std::string> fieldNames() const;

 private:
  struct Field {
    Getter get;
    Setter set;
    Takes takes = Takes::Any;
  };
  std::map<std::string, Field> fields_;
  std::map<std::string, Operation> ops_;
};

}  // namespace mg
