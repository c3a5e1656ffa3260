// What a screen reader reads through Microsoft Active Accessibility, for the
// tests in this process and for the client in another: a control's role,
// name, description, help and value.
#pragma once

#include <windows.h>

#include <oleacc.h>
#include <wrl/client.h>

#include <string>

#include "panel/control_table.h"

#include "platform/windows_text.h"

namespace dalvenix::win32::testing {

// A BSTR that frees itself.
class Bstr {
 public:
  Bstr() = default;
  ~Bstr() { SysFreeString(text_); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  BSTR* out() { return &text_; }
  [[nodiscard]] std::string utf8() const {
    return text_ == nullptr ? std::string() : narrow({text_, SysStringLen(text_)});
  }

 private:
  BSTR text_ = nullptr;
};

// A VARIANT that clears itself.
class Variant {
 public:
  Variant() { VariantInit(&value_); }
  ~Variant() { VariantClear(&value_); }
  Variant(const Variant&) = delete;
  Variant& operator=(const Variant&) = delete;
  VARIANT* out() { return &value_; }
  const VARIANT& get() const { return value_; }

 private:
  VARIANT value_;
};

inline VARIANT child_id(LONG id) {
  VARIANT child;
  VariantInit(&child);
  child.vt = VT_I4;
  child.lVal = id;
  return child;
}

inline VARIANT self() { return child_id(CHILDID_SELF); }

// The role as the spoken table writes it.
inline std::string role_text(LONG role) {
  switch (role) {
    case ROLE_SYSTEM_PUSHBUTTON: return "push button";
    case ROLE_SYSTEM_SCROLLBAR: return "scroll bar";
    case ROLE_SYSTEM_TEXT: return "editable text";
    case ROLE_SYSTEM_STATICTEXT: return "text";
    case ROLE_SYSTEM_CLIENT: return "client";
    case ROLE_SYSTEM_WINDOW: return "window";
    default: return "role " + std::to_string(role);
  }
}

struct Said {
  HRESULT name_result = E_FAIL;
  std::string role;
  std::string name;
  std::string description;
  std::string help;
  std::string value;
};

// What the object says of itself, or of one of its simple children.
inline Said said_by(IAccessible& object, LONG child = CHILDID_SELF) {
  Said said;
  Bstr name;
  Bstr description;
  Bstr value;
  Bstr help;
  said.name_result = object.get_accName(child_id(child), name.out());
  said.name = name.utf8();
  if (SUCCEEDED(object.get_accDescription(child_id(child), description.out()))) {
    said.description = description.utf8();
  }
  if (SUCCEEDED(object.get_accValue(child_id(child), value.out()))) said.value = value.utf8();
  if (SUCCEEDED(object.get_accHelp(child_id(child), help.out()))) said.help = help.utf8();
  Variant role;
  if (SUCCEEDED(object.get_accRole(child_id(child), role.out())) && role.get().vt == VT_I4) {
    said.role = role_text(role.get().lVal);
  }
  return said;
}

// The role Active Accessibility gives for a role of the spoken table.
inline std::string msaa_role(const std::string& role) {
  if (role == "button") return role_text(ROLE_SYSTEM_PUSHBUTTON);
  if (role == "scroll bar") return role_text(ROLE_SYSTEM_SCROLLBAR);
  if (role == "text") return role_text(ROLE_SYSTEM_TEXT);
  return "(no role for " + role + ")";
}

// The control of the table the spoken table's "btnInp(1)" is; null if none is.
inline const panel::ControlSpec* control_named(const std::string& name) {
  for (const panel::ControlSpec& control : panel::kControls) {
    if (panel::control_name(control.id) == name) return &control;
  }
  return nullptr;
}

// The value a control shows when the window opens: a field's text, a bar's
// level; a button has none.
inline std::string initial_value(const panel::ControlSpec& control) {
  switch (control.kind) {
    case panel::ControlKind::TextBox: return std::string(control.text);
    case panel::ControlKind::HorizontalScrollBar: return std::to_string(panel::kBarRange.initial);
    case panel::ControlKind::Button:
    case panel::ControlKind::Label: break;
  }
  return "";
}

// The client object of a window, asked for as a screen reader asks; null
// when the window gives none.
inline Microsoft::WRL::ComPtr<IAccessible> client_object(HWND window) {
  Microsoft::WRL::ComPtr<IAccessible> object;
  if (FAILED(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT),
                                        __uuidof(IAccessible),
                                        reinterpret_cast<void**>(object.GetAddressOf())))) {
    return nullptr;
  }
  return object;
}

}  // namespace dalvenix::win32::testing
