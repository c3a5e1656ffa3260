// The library's exported entries. Each runs under one lock, acts on the
// boards of the platform's source (library/sources.h) and is traced once it is
// done (library/trace.h): "dvn_out(1, 15, 0, 0) = 0".
//
// Any thread may call any entry: the one lock guards the boards, the
// selected board and the trace.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "device/entry_points.h"
#include "library/board_source.h"
#include "library/sources.h"
#include "library/trace.h"

#if defined(_WIN32)
// Exported under their decorated names through dalvenix.def.
#define DVN_EXPORT extern "C"
#else
#define DVN_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

using dalvenix::device::Entry;
using dalvenix::library::BoardSource;

// Any operation's result other than dvn_find's when it could not do its work.
constexpr std::int32_t kRefused = -1;

struct State {
  std::unique_ptr<BoardSource> boards = dalvenix::library::make_board_source();
  int selected = -1;  // none until dvn_seldev
  dalvenix::library::Trace trace;
};

// The one lock every entry holds while it runs, and what it guards.
struct Guarded {
  std::mutex lock;
  State state;
};

// The lock and the state live from the first call until the library is
// unloaded, or until the process has run every exit handler. A static object
// would be destroyed at exit in the reverse order of its making, so before
// the handlers the program registered earlier than its first call; one of
// them may still call dvn_free to release the boards. The library's own
// destructor function runs after all of them, and at dlclose.
union GuardedStorage {
  // Empty on purpose: "= default" would delete both, Guarded not being trivial.
  GuardedStorage() {}   // NOLINT(modernize-use-equals-default)
  ~GuardedStorage() {}  // NOLINT(modernize-use-equals-default)
  GuardedStorage(const GuardedStorage&) = delete;
  GuardedStorage& operator=(const GuardedStorage&) = delete;
  Guarded value;
};
GuardedStorage storage;
Guarded* living = nullptr;

Guarded& guarded() {
  static Guarded* const made = living = std::construct_at(&storage.value);
  return *made;
}

__attribute__((destructor)) void end_of_the_library() {
  if (living != nullptr) std::destroy_at(std::exchange(living, nullptr));
}

// One call as the trace shows it.
struct Call {
  std::intptr_t p1;
  std::int32_t p2;
  std::int32_t p3;
  std::int32_t p4;
  std::string shown_p1;  // p1 as written, when not in decimal
  std::string after;     // written after the result
};

// "name(p1, p2, p3, p4) = result" and what follows. Formatted with snprintf:
// std::to_string would make the library impossible to unload (a GNU unique
// symbol).
std::string call_text(Entry entry, const Call& call, std::int32_t result) {
  std::string first = call.shown_p1;
  if (first.empty()) {
    char decimal[32];
    std::snprintf(decimal, sizeof decimal, "%" PRIdPTR, call.p1);
    first = decimal;
  }
  char line[160];
  std::snprintf(line, sizeof line, "%s(%s, %" PRId32 ", %" PRId32 ", %" PRId32 ") = %" PRId32,
                std::string(dalvenix::device::operation_name(entry)).c_str(), first.c_str(),
                call.p2, call.p3, call.p4, result);
  return line + call.after;
}

bool is_port(std::intptr_t port) { return port == 0 || port == 1; }

// The selected board, or -1 when none is selected or it is no longer there.
int selected_board(State& state) {
  return state.selected >= 0 && state.selected < state.boards->count() ? state.selected : -1;
}

// The entries' bodies.

// Looks for attached boards again, reading the configuration afresh.
std::int32_t find(State& state, Call&) {
  std::string note;
  const std::int32_t result = state.boards->find(note);
  if (!note.empty()) state.trace.write(note);
  return result;
}

std::int32_t get_devices(State& state, Call&) { return state.boards->count(); }

std::int32_t select_device(State& state, Call& call) {
  const bool present = call.p1 >= 0 && call.p1 < state.boards->count();
  state.selected = present ? static_cast<int>(call.p1) : -1;
  return present ? 0 : kRefused;
}

std::int32_t input(State& state, Call& call) {
  const int board = selected_board(state);
  auto* byte = reinterpret_cast<std::uint8_t*>(call.p1);
  // Texts are moved in rather than assigned from literals: GCC 12 at -O3
  // reports a false -Wrestrict for the assignment.
  call.shown_p1 = std::string(1, '*');
  call.after = std::string(" -> --");
  if (board < 0 || byte == nullptr || !is_port(call.p2)) return kRefused;
  const bool read = state.boards->read(board, static_cast<int>(call.p2), *byte);
  char hex[8];
  std::snprintf(hex, sizeof hex, " -> %02X", static_cast<unsigned>(*byte));
  call.after = std::string(hex);
  return read ? 0 : kRefused;
}

std::int32_t output(State& state, Call& call) {
  const int board = selected_board(state);
  if (board < 0 || !is_port(call.p1)) return kRefused;
  return state.boards->write(board, static_cast<int>(call.p1), call.p2) ? 0 : kRefused;
}

std::int32_t free_all(State& state, Call&) {
  state.boards->release();
  return 0;
}

std::int32_t perform(Entry entry, State& state, Call& call) {
  switch (entry) {
    case Entry::dvn_find: return find(state, call);
    case Entry::dvn_getdevs: return get_devices(state, call);
    case Entry::dvn_seldev: return select_device(state, call);
    case Entry::dvn_inp: return input(state, call);
    case Entry::dvn_out: return output(state, call);
    case Entry::dvn_free: return free_all(state, call);
  }
  return kRefused;  // every entry has its case above; the compiler checks that
}

// Every entry: one call at a time, traced once it is done.
std::int32_t run(Entry entry, std::intptr_t p1, std::int32_t p2, std::int32_t p3, std::int32_t p4) {
  Guarded& guard = guarded();
  const std::lock_guard<std::mutex> hold(guard.lock);
  Call call{p1, p2, p3, p4, {}, {}};
  const std::int32_t result = perform(entry, guard.state, call);
  guard.state.trace.write(call_text(entry, call, result));
  return result;
}

}  // namespace

// The exported entries, one per operation of the list.
#define DVN_LIBRARY_ENTRY(op)                                                             \
  DVN_EXPORT std::int32_t DVN_CALL op(std::intptr_t p1, std::int32_t p2, std::int32_t p3, \
                                      std::int32_t p4) {                                  \
    return run(Entry::op, p1, p2, p3, p4);                                                \
  }
DVN_ENTRIES(DVN_LIBRARY_ENTRY)
#undef DVN_LIBRARY_ENTRY
