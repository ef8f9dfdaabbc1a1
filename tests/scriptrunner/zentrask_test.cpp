// The program end to end: the real Zentrask started on scripts in a temporary folder, with fixture
// programs and components that log how they were called.
#include <gtest/gtest.h>

#include <vector>

#include "platform/process/Process.h"
#include "tests/scriptrunner/Fixtures.h"

using zentrask_test::Sandbox;

namespace {

// One run of the program: what it is given, and everything it is expected to leave behind. The
// expected texts are compared whole, so an extra line fails the row as much as a missing one.
struct Case {
  const char* what;
  std::vector<std::string> args;  // "@D@" is the folder
  // Null differs from "": with null no "setup.txt" exists at all, with "" an empty one does.
  const char* script;             // written to "setup.txt" unless null
  int exitCode;
  // In the form that Commands() returns, without the folder and descriptor details.
  const char* log;  // commands run, in order
  // "@D@" is expanded here, since loader messages carry the component's absolute path.
  const char* err;
  // Holds the lexer's reports about characters it skips; compared as it stands, without expansion.
  const char* out;
};

const char kUsage[] = "usage : Zentrask script_file config\n";

const Case kCases[] = {
    {"no argument", {}, nullptr, 1, "", kUsage, ""},
    {"one argument", {"setup.txt"}, "Install { RegisterExeCom(\"a.exe\"); }", 1, "", kUsage, ""},
    {"three arguments", {"setup.txt", "Install", "more"}, "Install { RegisterExeCom(\"a.exe\"); }", 1, "", kUsage, ""},
    {"a script that cannot be read", {"missing.txt", "Install"}, nullptr, 1, "",
     "Zentrask: cannot read script file missing.txt: No such file or directory\n", ""},
    {"a folder for a script", {"sub", "Install"}, nullptr, 1, "",
     "Zentrask: cannot read script file sub: Is a directory\n", ""},
    {"a script named with backslashes and other letter case", {"SUB\\Setup2.TXT", "Install"}, nullptr, 0,
     "only.exe|/RegServer\nonly.so|DllRegisterServer\n", "", ""},
    {"an empty script", {"setup.txt", "Install"}, "", 0, "", "", ""},
    {"comments and white space only", {"setup.txt", "Install"}, "// one\r\n/* two\n * three **/\n\t\f \r", 0, "", "", ""},
    {"keywords and sections in any case", {"setup.txt", "INSTALL"},
     "install {\n registerexecom(\"a.exe\");\n REGISTEREXECOM(\"b.exe\");\n UnRegisterExeCom(\"c.exe\");\n}\n", 0,
     "a.exe|/RegServer\nb.exe|/RegServer\nc.exe|/UnregServer\n", "", ""},
    {"repeated and inactive sections", {"setup.txt", "install"},
     "Install { RegisterExeCom(\"a.exe\"); }\nRemove { UnregisterExeCom(\"b.exe\"); }\n"
     "INSTALL { RegisterExeCom(\"c.exe\"); }\n",
     0, "a.exe|/RegServer\nc.exe|/RegServer\n", "", ""},
    {"a section that no section carries", {"setup.txt", "Nothing"},
     "Install { RegisterExeCom(\"a.exe\"); RegisterDllCom(\"none.so\"); }", 0, "", "", ""},
    {"two commands then a syntax error", {"setup.txt", "Install"},
     "Install {\n RegisterExeCom(\"a.exe\");\n RegisterExeCom(\"b.exe\");\n RegisterExeCom(\"c.exe\")\n}\n"
     "Install { RegisterExeCom(\"a.exe\"); }\n",
     1, "a.exe|/RegServer\nb.exe|/RegServer\n", "line 5:1: expecting SEMI, found '}'\n", ""},
    {"a failed command among good ones", {"setup.txt", "Install"},
     "Install { RegisterExeCom(\"a.exe\"); RegisterExeCom(\"fail.exe\"); RegisterExeCom(\"c.exe\"); }", 1,
     "a.exe|/RegServer\nfail.exe|/RegServer\nc.exe|/RegServer\n", "RegisterExeCom(fail.exe) : Invalid result\n\n", ""},
    {"a stray character between sections", {"setup.txt", "Install"},
     "A { }\n#\nInstall { RegisterExeCom(\"a.exe\"); }\n", 0, "a.exe|/RegServer\n", "",
     "line 2:1: unexpected char: '#'\n"},
    {"a comment on the last line without a line break", {"setup.txt", "Install"},
     "Install { RegisterExeCom(\"a.exe\"); }\n// last", 0, "a.exe|/RegServer\n", "",
     "line 2:8: expecting '0x0A', found 'EOF'\n"},
    {"escapes kept as written", {"setup.txt", "Install"},
     "Install { RegisterExeCom(\"sub\\\\fail.exe\"); RegisterExeCom(\"tdir\\new.exe\"); }", 1,
     "fail.exe|/RegServer\nnew.exe|/RegServer\n", "RegisterExeCom(sub\\\\fail.exe) : Invalid result\n\n", ""},
    {"a bad escape", {"setup.txt", "Install"}, "Install { RegisterExeCom(\"x\\Dir.exe\"); }", 1, "",
     "line 1:30: expecting STRING_LITERAL, found 'ir'\n", "line 1:29: unexpected char: 'd'\n"},
    {"a keyword as a section name", {"setup.txt", "registerexecom"}, "registerExeCom { }", 1, "",
     "line 1:1: expecting EOF, found 'registerExeCom'\n", ""},
    {"a number where a section name stands", {"setup.txt", "Install"}, "Install { } 12 { }", 1, "",
     "line 1:13: expecting EOF, found '12'\n", ""},
    {"paths with blanks", {"setup.txt", "Install"},
     "Install { RegisterExeCom(\"  dir with blanks/server one.exe \"); RegisterExeCom(\" gone.exe \"); }", 1,
     "server one.exe|/RegServer\n", "RegisterExeCom( gone.exe ) : Invalid path\n\n", ""},
    {"bytes above 127 in comments and strings", {"setup.txt", "Install"},
     "// caf\xe9 RegisterExeCom(\"a.exe\");\nInstall { /* \xff */ RegisterExeCom(\"caf\xe9.exe\"); }", 0,
     "caf\xe9.exe|/RegServer\n", "", ""},
    {"components", {"setup.txt", "Install"},
     "Install {\n RegisterDllCom(\"good.so\");\n UnregisterDllCom(\"good.so\");\n RegisterDllCom(\"one.so\");\n"
     " UnregisterDllCom(\"one.so\");\n RegisterDllCom(\"noexport.so\");\n UnregisterDllCom(\"noexport.so\");\n"
     " RegisterDllCom(\"text.so\");\n}\n",
     1, "good.so|DllRegisterServer\ngood.so|DllUnregisterServer\none.so|DllRegisterServer\none.so|DllUnregisterServer\n",
     "RegisterDllCom(one.so) : DllRegisterServer failed : Permission denied\n\n"
     "UnregisterDllCom(one.so) : DllUnregisterServer failed : Permission denied\n\n"
     "RegisterDllCom(noexport.so) : GetProcAddress(DllRegisterServer) failed : @D@/noexport.so: undefined symbol: "
     "DllRegisterServer\n\n"
     "UnregisterDllCom(noexport.so) : GetProcAddress(DllUnregisterServer) failed : @D@/noexport.so: undefined "
     "symbol: DllUnregisterServer\n\n"
     "RegisterDllCom(text.so) : LoadLibrary failed : @D@/text.so: file too short\n\n",
     ""},
    // The base folder of a script named without a folder is the current one, not the root, so
    // "usr/bin/true" is not taken for "/usr/bin/true".
    {"a script named without a folder", {"setup.txt", "Install"}, "Install { RegisterExeCom(\"usr/bin/true\"); }", 1, "",
     "RegisterExeCom(usr/bin/true) : Invalid path\n\n", ""},
    {"a path found under the script's folder", {"sub/setup2.txt", "Install"}, nullptr, 0,
     "only.exe|/RegServer\nonly.so|DllRegisterServer\n", "", ""},
};

// The log without the folder details: "name|args" per line.
std::string Commands(const std::string& log) {
  // A log line "a.exe|/RegServer|cwd=/tmp/x|fds=" becomes "a.exe|/RegServer". Cutting at "|cwd="
  // drops the descriptor list as well, because it comes after the folder.
  std::string out;
  size_t start = 0;
  while (start < log.size()) {
    size_t end = log.find('\n', start);
    // Without a final line break end is npos; the count is then huge and substr stops at the end
    // of the text.
    std::string line = log.substr(start, end - start);
    size_t cut = line.find("|cwd=");
    // A line without "|cwd=" gives npos for cut and is kept whole.
    out += line.substr(0, cut) + "\n";
    // Moving to log.size() ends the loop after an unterminated last line; adding 1 to npos would
    // wrap to 0 and start over.
    start = end == std::string::npos ? log.size() : end + 1;
  }
  return out;
}

}  // namespace

TEST(Zentrask, RunsScriptsAsTheTableSays) {
  for (const auto& c : kCases) {
    // A new folder for each row keeps the log and the output files of one run out of the next. Its
    // constructor also points VLS_FIXTURE_LOG at the new log, so it has to come before the program
    // is started.
    Sandbox s;
    for (const char* p : {"a.exe", "b.exe", "c.exe", "fail.exe", "sub/fail.exe", "tdir/new.exe",
                          "dir with blanks/server one.exe", "caf\xe9.exe", "sub/only.exe"})
      s.Program(p);
    // "good" succeeds, "one" returns an error with errno set to EACCES, and "noexport" lacks both
    // entry points, so the components row meets a different outcome with each.
    s.Component("good", "good.so");
    s.Component("one", "one.so");
    s.Component("noexport", "noexport.so");
    s.Component("good", "sub/only.so");
    // These 11 bytes are less than an ELF header, which is why the loader's message in the
    // components row is "file too short".
    s.Write("text.so", "no library\n");
    // only.exe and only.so exist just under "sub", so the script's bare names are found only
    // through the script's own folder.
    s.Write("sub/setup2.txt", "Install { RegisterExeCom(\"only.exe\"); RegisterDllCom(\"only.so\"); }");
    // Tests the pointer and not the length, so that the empty script is still written.
    if (c.script) s.Write("setup.txt", c.script);
    std::vector<std::string> args;
    for (const auto& a : c.args) args.push_back(s.Expand(a));
    process::SpawnOptions o;
    // Relative script names and paths in the rows are resolved from here, not from the folder the
    // tests were started in.
    o.workingDir = s.dir.string();
    // Two separate files, because the rows tell lexer reports from errors by the stream they
    // arrive on.
    o.stdoutFile = (s.dir / "out.txt").string();
    o.stderrFile = (s.dir / "err.txt").string();
    auto r = process::RunAndWait(zentrask_test::BuildDir() + "/bin/Zentrask", args, 60000, o);
    // An ASSERT leaves the whole test, so a run that does not exit within 60 seconds also ends the
    // remaining rows; the EXPECT checks below let the table go on.
    ASSERT_EQ(r.status, process::WaitResult::exited) << c.what;
    EXPECT_EQ(r.exitCode, c.exitCode) << c.what;
    EXPECT_EQ(Commands(s.Log()), c.log) << c.what;
    EXPECT_EQ(s.Read("err.txt"), s.Expand(c.err)) << c.what;
    EXPECT_EQ(s.Read("out.txt"), c.out) << c.what;
  }
}

// Compares the full log line, including the folder and descriptor details that Commands() removes
// for the table.
TEST(Zentrask, StartedProgramsInheritNoDescriptorAndRunInTheCallersFolder) {
  Sandbox s;
  s.Program("a.exe");
  s.Write("setup.txt", "Install { RegisterExeCom(\"a.exe\"); }");
  process::SpawnOptions o;
  o.workingDir = s.dir.string();
  auto r = process::RunAndWait(zentrask_test::BuildDir() + "/bin/Zentrask", {"setup.txt", "Install"}, 60000, o);
  EXPECT_TRUE(r.Succeeded());
  // Nothing follows "fds=", so the fixture listed no inherited descriptor, and cwd is the working
  // folder given to Zentrask.
  EXPECT_EQ(s.Log(), s.Expand("a.exe|/RegServer|cwd=@D@|fds=\n"));
}
