#include "win32/accessibility.h"

#include <commctrl.h>
#include <ole2.h>
#include <oleacc.h>
#include <wrl/client.h>

#include <array>
#include <atomic>
#include <charconv>
#include <cstddef>
#include <memory>
#include <string>

#include "panel/control_table.h"
#include "platform/windows_text.h"
#include "win32/win32_error.h"
#include "win32/window_text.h"

namespace dalvenix::win32 {
namespace {

using Microsoft::WRL::ComPtr;
using panel::ControlKind;

constexpr UINT_PTR kSubclassId = 1;
// The subclass's data for a static named by its text rather than a control
// of the table.
constexpr std::size_t kNamedByItsText = panel::kControls.size();

bool is_self(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

HRESULT give_text(const std::wstring& text, BSTR* out) {
  if (out == nullptr) return E_POINTER;
  *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

LONG role_of(ControlKind kind) {
  switch (kind) {
    case ControlKind::Button: return ROLE_SYSTEM_PUSHBUTTON;
    case ControlKind::HorizontalScrollBar: return ROLE_SYSTEM_SCROLLBAR;
    case ControlKind::TextBox: return ROLE_SYSTEM_TEXT;
    case ControlKind::Label: return ROLE_SYSTEM_STATICTEXT;
  }
  return ROLE_SYSTEM_CLIENT;
}

// A control's client object: its own name, description, role and value, and
// everything else from the standard proxy. It deletes itself with its last
// reference, as a COM object does.
class ControlAccessible final : public IAccessible, public IOleWindow {
 public:
  // The control of the table at `index`; or, for kNamedByItsText, a static
  // text named by whatever its window text is when asked.
  ControlAccessible(HWND window, std::size_t index, ComPtr<IAccessible> standard)
      : window_(window),
        kind_(index == kNamedByItsText ? ControlKind::Label : panel::kControls[index].kind),
        named_by_text_(index == kNamedByItsText),
        name_(named_by_text_ ? std::wstring() : widen(panel::kControls[index].spoken.name)),
        description_(named_by_text_ ? std::wstring()
                                    : widen(panel::kControls[index].spoken.description)),
        standard_(std::move(standard)) {}
  ~ControlAccessible() = default;
  ControlAccessible(const ControlAccessible&) = delete;
  ControlAccessible& operator=(const ControlAccessible&) = delete;

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (iid == __uuidof(IUnknown) || iid == __uuidof(IDispatch) || iid == __uuidof(IAccessible)) {
      *out = static_cast<IAccessible*>(this);
    } else if (iid == __uuidof(IOleWindow)) {
      *out = static_cast<IOleWindow*>(this);
    } else {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;  // NOLINT(cppcoreguidelines-owning-memory): COM's own count
    return left;
  }

  // IDispatch: not offered; clients call IAccessible directly.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (count == nullptr) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                   UINT*) override {
    return E_NOTIMPL;
  }

  // IOleWindow: the window this object stands for, as the standard proxy says.
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override {
    if (window == nullptr) return E_POINTER;
    *window = window_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

  // IAccessible: ours for the control itself.
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    if (!is_self(child)) return standard_->get_accName(child, name);
    if (named_by_text_) {
      // The whole text: the standard proxy would drop an '&' as a mnemonic.
      if (!IsWindow(window_)) return E_FAIL;
      return give_text(window_text(window_), name);
    }
    return give_text(name_, name);
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
    if (!is_self(child) || named_by_text_) return standard_->get_accDescription(child, description);
    return give_text(description_, description);
  }
  // The description once more as the help text: UI Automation takes its
  // HelpText from here, which Narrator reads.
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
    if (!is_self(child) || named_by_text_) return standard_->get_accHelp(child, help);
    return give_text(description_, help);
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    if (!is_self(child)) return standard_->get_accRole(child, role);
    if (role == nullptr) return E_POINTER;
    VariantInit(role);
    role->vt = VT_I4;
    role->lVal = role_of(kind_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    if (!is_self(child) ||
        (kind_ != ControlKind::HorizontalScrollBar && kind_ != ControlKind::TextBox)) {
      return standard_->get_accValue(child, value);
    }
    if (value == nullptr) return E_POINTER;
    *value = nullptr;
    if (!IsWindow(window_)) return E_FAIL;
    if (kind_ == ControlKind::HorizontalScrollBar) {
      // The bar level itself, 0 to 12; written without the printf family,
      // which std::to_wstring would bring into the program.
      std::array<char, 12> digits{};
      const auto written = std::to_chars(digits.data(), digits.data() + digits.size(),
                                         GetScrollPos(window_, SB_CTL));
      return give_text(widen({digits.data(), written.ptr}), value);
    }
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window_)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window_, text.data(), static_cast<int>(text.size()))));
    return give_text(text, value);
  }

  // IAccessible: the standard proxy's.
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    return standard_->get_accParent(parent);
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override {
    return standard_->get_accChildCount(count);
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** dispatch) override {
    return standard_->get_accChild(child, dispatch);
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    return standard_->get_accState(child, state);
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override {
    return standard_->get_accHelpTopic(file, child, topic);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
    return standard_->get_accKeyboardShortcut(child, shortcut);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
    return standard_->get_accFocus(focus);
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
    return standard_->get_accSelection(selection);
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    return standard_->get_accDefaultAction(child, action);
  }
  HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override {
    return standard_->accSelect(flags, child);
  }
  HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                        VARIANT child) override {
    return standard_->accLocation(left, top, width, height, child);
  }
  HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override {
    return standard_->accNavigate(direction, start, end);
  }
  HRESULT STDMETHODCALLTYPE accHitTest(LONG left, LONG top, VARIANT* child) override {
    return standard_->accHitTest(left, top, child);
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    return standard_->accDoDefaultAction(child);
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
    return standard_->put_accName(child, name);
  }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
    return standard_->put_accValue(child, value);
  }

 private:
  std::atomic<ULONG> references_{0};
  HWND window_;
  ControlKind kind_;
  bool named_by_text_;
  std::wstring name_;
  std::wstring description_;
  ComPtr<IAccessible> standard_;
};

// The control's client object for a WM_GETOBJECT, or 0 to leave the answer
// to the control itself. No exception leaves it: it runs inside the window
// procedure.
LRESULT answer_client_object(HWND window, std::size_t index, WPARAM flags) noexcept try {
  ComPtr<IAccessible> standard;
  if (FAILED(CreateStdAccessibleObject(window, OBJID_CLIENT, __uuidof(IAccessible),
                                       reinterpret_cast<void**>(standard.GetAddressOf())))) {
    return 0;
  }
  // Made with no reference: the ComPtr takes the first, and COM's count owns
  // the object from here.
  const ComPtr<IAccessible> object(
      std::make_unique<ControlAccessible>(window, index, std::move(standard)).release());
  const LRESULT result = LresultFromObject(__uuidof(IAccessible), flags, object.Get());
  return result > 0 ? result : 0;
} catch (...) {
  return 0;  // out of memory for the object or its texts: the system's own answer
}

LRESULT CALLBACK control_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                   UINT_PTR /*subclass*/, DWORD_PTR index) {
  switch (message) {
    case WM_GETOBJECT:
      // The object id travels in the low 32 bits, as a signed LONG.
      if (static_cast<LONG>(static_cast<DWORD>(lparam)) == OBJID_CLIENT) {
        if (const LRESULT answer = answer_client_object(window, index, wparam)) return answer;
      }
      break;
    case WM_NCDESTROY: RemoveWindowSubclass(window, &control_procedure, kSubclassId); break;
    default: break;
  }
  return DefSubclassProc(window, message, wparam, lparam);
}

}  // namespace

void make_accessible(HWND control, panel::ControlId id) {
  const std::size_t index = panel::index_of(id);
  // A label keeps the system's own object: its caption names it.
  if (!panel::takes_focus(panel::kControls[index])) return;
  if (!SetWindowSubclass(control, &control_procedure, kSubclassId, index)) {
    throw Win32Error("SetWindowSubclass (" + panel::control_name(id) + ")", GetLastError());
  }
}

void make_named_by_its_text(HWND static_text) {
  if (!SetWindowSubclass(static_text, &control_procedure, kSubclassId, kNamedByItsText)) {
    throw Win32Error("SetWindowSubclass (static text)", GetLastError());
  }
}

ComApartment::ComApartment() {
  const HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (FAILED(result)) throw Win32Error("CoInitializeEx", static_cast<DWORD>(result));
}

ComApartment::~ComApartment() { CoUninitialize(); }

}  // namespace dalvenix::win32
