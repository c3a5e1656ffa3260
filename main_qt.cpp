// DALVENIX TEST on Linux: shows the panel and runs until it is closed, by
// its close button or by SIGTERM, SIGHUP or SIGINT.
// The device library is not touched here; the panel's first handler loads it.
#include <QApplication>
#include <QDirIterator>
#include <QIcon>
#include <csignal>

#include "device/dalvenix_library.h"
#include "panel/main_window.h"
#include "qt/close_signals.h"
#include "qt/program_end.h"
#include "qt/qt_main_window.h"
#include "qt/start_failure.h"
#include "qt/text_conversion.h"
#include "qt/window_close_request.h"

int main(int argc, char* argv[]) {
  // A write to a pipe whose reader has gone, such as the error stream of a
  // launcher or terminal that went away, fails rather than ending the
  // program: its fatal report still shows its box, and a close still frees
  // the library.
  std::signal(SIGPIPE, SIG_IGN);
  // Qt takes its own standard options; the program has none of its own.
  // Where no display opens, the program says so and ends here. The
  // application is reached through QApplication's static functions; this
  // holds it for as long as the program runs.
  [[maybe_unused]] const auto application = dalvenix::qt::open_application(argc, argv);
  QApplication::setApplicationName(dalvenix::qt::to_qstring(dalvenix::panel::kApplicationTitle));
  QApplication::setApplicationVersion(
      dalvenix::qt::to_qstring(dalvenix::panel::kApplicationVersion));
  // The icon of its windows, every size the build rendered; the desktop entry
  // names the same icon to the desktop.
  QIcon icon;
  for (QDirIterator it(QStringLiteral(":/icons"), QDir::Files, QDirIterator::Subdirectories);
       it.hasNext();)
    icon.addFile(it.next());
  QApplication::setWindowIcon(icon);
  QApplication::setDesktopFileName(QStringLiteral("dalvenix-test"));

  // The window system's close reaches the window also while a box is up.
  const dalvenix::qt::WindowCloseRequests close_requests;

  dalvenix::device::DalvenixLibrary library;
  dalvenix::qt::QtMainWindow window(library);
  // A logout, a closed terminal or Ctrl+C close the window like its close
  // button: the library is freed and the status is 0. Signals that follow,
  // until the program has ended, change nothing.
  const dalvenix::qt::CloseOnSignals close_on_signals([&window] { window.close_by_signal(); });
  // When the X server goes, Qt ends the program with exit(1): the library is
  // freed on that path too, and the status stays 1.
  const dalvenix::qt::FreeAtExit free_at_exit([&window] { window.end_with_process(); });
  window.show();
  const int status = QApplication::exec();
  // The window has closed and freed the library (or frees it now, when the
  // loop ended otherwise). Nothing of Qt's is torn down after that: its
  // Wayland display can wait for ever on its event thread when destroyed.
  window.end_session();
  dalvenix::qt::end_program(status);
}
