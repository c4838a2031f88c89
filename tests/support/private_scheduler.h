// A private print scheduler for printer tests: its own configuration, socket and spool under a
// temporary directory, and a queue whose device writes each job's bytes to a file there. Needs
// root and the cups-daemon and cups-client packages; libcups in this process is pointed at it.
#pragma once

#include <cups/cups.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

class PrivateScheduler {
 public:
  PrivateScheduler() {
    namespace fs = std::filesystem;
    Root = fs::temp_directory_path() / ("kelvanor-cups-" + std::to_string(::getpid()));
    fs::remove_all(Root);
    for (const char* dir : {"state", "cache", "spool", "tmp", "bin/backend", "jobs"})
      fs::create_directories(Root / dir);
    fs::create_directory_symlink("/usr/lib/cups/daemon", Root / "bin/daemon");
    fs::create_directory_symlink("/usr/lib/cups/notifier", Root / "bin/notifier");
    // Mode 0700 makes the scheduler run it as root, so it may write here.
    const fs::path backend = Root / "bin/backend/capture";
    std::ofstream(backend) << "#!/bin/sh\n"
                              "[ $# -eq 0 ] && { echo 'direct capture \"Unknown\" \"Job capture\"'; exit 0; }\n"
                              "dir=${DEVICE_URI#*:}\n"
                              "if [ -n \"$6\" ]; then cat \"$6\"; else cat; fi > \"$dir/.job-$1\"\n"
                              "mv \"$dir/.job-$1\" \"$dir/job-$1\"\n";
    fs::permissions(backend, fs::perms::owner_all, fs::perm_options::replace);
    const std::string r = Root.string();
    std::ofstream(Root / "cupsd.conf") << "Listen " << r << "/cups.sock\nLogLevel warn\nBrowsing Off\n"
                                       << "WebInterface No\nDefaultAuthType None\n"
                                       << "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n";
    std::ofstream(Root / "cups-files.conf")
        << "ServerRoot " << r << "\nStateDir " << r << "/state\nCacheDir " << r << "/cache\nRequestRoot " << r
        << "/spool\nTempDir " << r << "/tmp\nServerBin " << r << "/bin\nPrintcap " << r << "/printcap\nErrorLog " << r
        << "/error_log\nAccessLog " << r << "/access_log\nPageLog " << r << "/page_log\nSystemGroup root\n";
    ::setenv("CUPS_SERVER", Socket().c_str(), 1);
    ::setenv("HOME", r.c_str(), 1);  // no lpoptions of the user's
    ::unsetenv("PRINTER");
    ::unsetenv("LPDEST");
    cupsSetServer(nullptr);  // libcups reads CUPS_SERVER again
    Running = Run("cupsd -c " + r + "/cupsd.conf -s " + r + "/cups-files.conf");
    for (int i = 0; Running && i < 250 && !Run("lpstat -r 2>/dev/null | grep -q 'scheduler is running'"); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  ~PrivateScheduler() {
    Stop();
    std::filesystem::remove_all(Root);
  }
  PrivateScheduler(const PrivateScheduler&) = delete;
  PrivateScheduler& operator=(const PrivateScheduler&) = delete;

  bool Started() const { return Running; }
  std::string Socket() const { return (Root / "cups.sock").string(); }
  std::filesystem::path Spool() const { return Root / "spool"; }

  // A raw queue (no driver) that captures its jobs; the default destination when asked.
  bool AddQueue(const std::string& name, bool makeDefault) {
    return Run("lpadmin -p " + name + " -E -v capture:" + (Root / "jobs").string()) &&
           (!makeDefault || Run("lpadmin -d " + name));
  }

  // The bytes of job n as its device received them; empty when it does not arrive in time.
  std::string WaitForJob(int n, std::chrono::seconds limit = std::chrono::seconds(10)) const {
    const std::filesystem::path file = Root / "jobs" / ("job-" + std::to_string(n));
    for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
      if (std::filesystem::exists(file)) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {};
  }
  int JobsPrinted() const {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(Root / "jobs")) {
      count += entry.path().filename().string().rfind("job-", 0) == 0;
    }
    return count;
  }

  void Stop() {
    if (!Running) return;
    Running = false;
    std::ifstream pidFile(Root / "state/cupsd.pid");
    pid_t pid = 0;
    if (!(pidFile >> pid) || pid <= 0) return;
    ::kill(pid, SIGTERM);
    // It removes its PID file as it ends.
    for (int i = 0; i < 250 && std::filesystem::exists(Root / "state/cupsd.pid"); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

 private:
  static bool Run(const std::string& command) { return std::system(command.c_str()) == 0; }

  std::filesystem::path Root;
  bool Running = false;
};
