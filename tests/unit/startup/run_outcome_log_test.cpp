/*
 * Pins the exact wording of the log lines for a roll-back, a started program and a file in use,
 * including the parts that drop out when a value is missing.
 */
#include "startup/run_outcome_log.h"

#include <gtest/gtest.h>

#include "engine/install_journal.h"
#include "session/sfx_session.h"

namespace qrx {
namespace {

TEST(RunOutcomeLog, RollBackSaysWhatWentAndWhatStayed) {
  // A roll-back that did nothing logs no line at all, rather than zero counts.
  EXPECT_TRUE(RollBackLogLines({}).empty());
  RollBackResult result;
  // One file and two folders show both the singular and the plural form.
  result.files_removed = 1;
  result.folders_removed = 2;
  result.left_behind = {u"C:\\App\\locked.dll"};
  EXPECT_EQ(RollBackLogLines(result),
            (std::vector<std::u16string>{
                u"removed what this run had created: 1 file, 2 folders (files it replaced are not restored)",
                u"could not remove C:\\App\\locked.dll"}));
}

TEST(RunOutcomeLog, ProgramsAndLockedFiles) {
  StartedProgram program{u"C:\\App\\setup.exe", u"/quiet", false, true, true, 3};
  EXPECT_EQ(StartedProgramLogLine(program), u"Setup program: C:\\App\\setup.exe /quiet: exit code 3");
  // The same object changes step by step, so started is still true here.
  program.presetup = true;
  program.exit_code_known = false;
  EXPECT_EQ(StartedProgramLogLine(program), u"Presetup program: C:\\App\\setup.exe /quiet: started, not waited for");
  program.started = false;
  // Without parameters no blank may remain before the colon.
  program.parameters.clear();
  EXPECT_EQ(StartedProgramLogLine(program), u"Presetup program: C:\\App\\setup.exe: could not be started");
  EXPECT_EQ(LockedFileLogLine(u"C:\\a.dll", {}), u"in use by another program: C:\\a.dll");
  EXPECT_EQ(LockedFileLogLine(u"C:\\a.dll", {u"Notepad", u"app.exe"}),
            u"in use by another program: C:\\a.dll (held by: Notepad, app.exe)");
}

}  // namespace
}  // namespace qrx
