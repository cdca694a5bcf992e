// The one process-wide record of a run: options from the command line and the
// script, texts the script supplies, the main dialog's state flags, results of
// the setup program and what the installing process hands to its elevated
// instance. Window, process and picture handles are kept as opaque pointers so
// the record stays portable; the Win32 code casts them at its edge.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/install_journal.h"
#include "foundation/protected_password.h"

namespace qrx {

// Who an installation is for: the current user (its profile, its registry
// hive, no administrator rights) or every user of the machine. Unset: the
// script chose nothing and the installer behaves as without registration.
enum class InstallScope : int { Unset, User, Machine, Ask };

// What the installing process hands to its elevated instance over the pipe.
struct ElevationHandover {
  std::u16string command_line;
  std::u16string shortcut_folder_startup;
  std::u16string shortcut_folder_programs;
  std::u16string shortcut_folder_desktop;
  std::array<std::uint8_t, 1024> password_block{};

  void Reset();
};

// A program Setup or Presetup asked for, for the run log.
struct StartedProgram {
  std::u16string file;
  std::u16string parameters;
  bool presetup = false;
  bool started = false;
  bool exit_code_known = false;  // it was waited for and its code could be read
  std::uint32_t exit_code = 0;
};

struct SfxSession {
  // Paths and texts.
  std::u16string module_path;
  std::u16string start_directory;
  std::u16string script_text;
  std::u16string intro_text;
  std::u16string license_title;
  std::u16string license_text;
  std::u16string done_title;
  std::u16string done_text;
  std::u16string destination;
  std::u16string setup_parameters;
  std::u16string temp_folder;
  std::u16string pipe_id;
  // -sl<file>: the run log, made a full path at start-up; empty: no log.
  std::u16string log_file;

  // Registration in the system's list of installed programs (AppId turns it
  // on), the scope the script asks for, the one a switch chose (/ALLUSERS,
  // /CURRENTUSER; it wins) and the one in force once decided.
  std::u16string app_id;
  std::u16string app_version;
  std::u16string app_publisher;
  std::u16string app_title;
  InstallScope script_scope = InstallScope::Unset;
  InstallScope switch_scope = InstallScope::Unset;
  InstallScope scope = InstallScope::Unset;
  // /UNINSTALL: this module is the uninstaller in an installed program's folder.
  bool uninstall_mode = false;
  // /UNINSTALL-FINISH=<pid>[R]: this copy of the uninstaller, started from
  // the temporary folder, removes the uninstaller process <pid> left behind
  // (its own file, and with R the emptied folder `destination`).
  std::u16string uninstall_finish;

  // Mode flags and levels.
  // 0 shows every dialog, 1 none (the installation runs inside
  // WM_INITDIALOG), 2 the progress alone. Written in three places, in this
  // order: the switches -s, -s1, -s2 and -sq (ParseCommandLineSwitches,
  // startup/command_line_switches.cpp), then the Silent command, which leaves
  // level 1 and -sq alone (installer/script_interpreter.cpp), then TempMode,
  // which turns 0 into 2 (installer/destination_commands.cpp). It takes
  // effect in one: STARTDLG's WM_INITDIALOG and the dialog-start passes
  // (installer/start_dialog_win32.cpp).
  std::int32_t silent_level = 0;
  bool silent_from_command_line = false;
  // -sq: nothing waits and nothing asks: silent level 1 and no window of any
  // kind, or with -s2 the progress window alone. What a box would say goes to
  // the run log, and the exit code tells the outcome.
  bool unattended = false;
  // -sm: the exit code is given in the Windows Installer family (1602, 1603,
  // 3010, ...) for deployment tools that know only those.
  bool installer_family_codes = false;
  // -h or /?: a box lists the switches and exit codes; nothing is installed.
  bool show_usage = false;
  bool elevated_child = false;
  bool overwrite_all = false;
  bool skip_all = false;
  bool freshen_only = false;
  bool update_only = false;
  bool has_setup_command = false;
  bool temp_mode = false;
  bool temp_folder_user_only = false;
  // This process created temp_folder when the installation started: only
  // then is it installed into and removed at the end.
  bool temp_folder_created = false;
  bool save_path = false;
  bool setup_code_enabled = false;
  std::int32_t setup_code_offset = 1000;

  // Results of the run.
  std::uint32_t setup_exit_code = 0;
  bool setup_exit_code_known = false;
  std::int32_t cleanup_delay_ms = 0;
  void* child_process = nullptr;  // process handle of an elevated instance, or none
  bool cancelled = false;
  bool overwrite_prompt_answered = false;
  // The user stopped the extraction with Cancel in the overwrite prompt: the
  // run ends with the engine's own code, but the setup program is not started
  // on what is only part of the installation.
  bool overwrite_prompt_cancelled = false;
  // Setup and Presetup programs in the order they were asked for.
  std::vector<StartedProgram> started_programs;
  // Files the Delete command could not delete and left for removal when
  // Windows restarts.
  std::vector<std::u16string> left_for_restart;

  // Dialog state.
  void* main_window = nullptr;  // window handle of STARTDLG, or none
  bool finished = false;
  bool archive_unusable = false;
  std::int32_t extraction_running = 0;
  bool pause_allowed = false;
  bool paused = false;
  bool log_started = false;

  // What this run created and replaced on disk, in order: the destination's
  // folders made by the probe and everything the engine wrote. A run that
  // ends cancelled or failed removes what it created (RollBackJournal).
  InstallJournal install_journal;

  // Objects and resources.
  ElevationHandover handover;
  ProtectedPassword archive_password;
  ProtectedPassword entered_password;
  void* app_icon = nullptr;     // icon handle
  void* side_bitmap = nullptr;  // bitmap handle, or none
};

// The process's one session, created with the defaults above before the main
// routine starts.
SfxSession& Session();

}  // namespace qrx
