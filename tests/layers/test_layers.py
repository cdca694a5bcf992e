"""The include rule of layers.py: the real tree keeps it, and each kind of
upward or sideways include is caught in a small tree made for the case."""
import os
import shutil
import tempfile
import unittest

import layers

SRC = os.environ.get("QRX_SOURCE", os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))


class SourceTreeTest(unittest.TestCase):
    def test_src_includes_only_downward(self):
        found = layers.violations(os.path.join(SRC, "src"))
        self.assertEqual(found, [], "\n" + "\n".join(found))


class RuleTest(unittest.TestCase):
    def setUp(self):
        self.src = tempfile.mkdtemp()
        for folder in layers.LAYERS:
            os.makedirs(os.path.join(self.src, folder))
        self.write("session/sfx_session.h", "")
        self.write("startup/main_routine.h", "")
        self.write("installer/installer_main.h", "")
        self.write("localisation/message_text.h", "")
        self.write("foundation/disk_file.h", "")
        self.write("engine/engine_run.h", "")

    def tearDown(self):
        shutil.rmtree(self.src)

    def write(self, name, text):
        with open(os.path.join(self.src, name), "w") as f:
            f.write(text)

    def test_upward_includes_are_reported(self):
        cases = [
            ("foundation/error_tracker.cpp", '#include "session/sfx_session.h"\n'),
            ("foundation/message_sink_win32.cpp", '#include "localisation/message_text.h"\n'),
            ("engine/g.cpp", '#include "localisation/message_text.h"\n'),
            ("localisation/h.cpp", '#include "resources/resource_ids.h"\n'),
            ("foundation/sink_win32.cpp", '#  include "startup/main_routine.h"\n'),
            ("foundation/a.h", '#include "engine/engine_run.h"\n'),
            ("foundation/b.h", '#include "installer/installer_main.h"\n'),
            ("localisation/c.cpp", '#include "engine/engine_run.h"\n'),
            ("engine/d.cpp", '#include "session/sfx_session.h"\n'),
            ("session/e.cpp", '#include "installer/installer_main.h"\n'),
            ("installer/start_dialog_win32.cpp", '#include "startup/main_routine.h"\n'),
            ("installer/f.inc", '#include "../startup/main_routine.h"\n'),
        ]
        for name, text in cases:
            with self.subTest(name=name):
                self.write(name, text)
                found = layers.violations(self.src)
                self.assertEqual(len(found), 1, found)
                self.assertIn("src/" + name, found[0])
                os.remove(os.path.join(self.src, name))

    def test_downward_and_own_folder_includes_pass(self):
        self.write("startup/main_routine_win32.cpp",
                   '#include "installer/installer_main.h"\n#include "session/sfx_session.h"\n'
                   '#include "foundation/disk_file.h"\n#include <windows.h>\n')
        self.write("installer/x.cpp", '#include "session/sfx_session.h"\n#include "engine/engine_run.h"\n')
        self.write("foundation/error_tracker.cpp", '#include "foundation/disk_file.h"\n')
        self.write("localisation/language_block.cpp", '#include "foundation/disk_file.h"\n')
        self.write("resources/qrxsfx.rc", '#include "resource_ids.h"\n#include "localisation/message_text.h"\n')
        self.assertEqual(layers.violations(self.src), [])

    def test_a_folder_without_a_layer_is_reported(self):
        os.makedirs(os.path.join(self.src, "tools"))
        self.write("foundation/g.cpp", '#include "tools/helper.h"\n')
        found = layers.violations(self.src)
        self.assertEqual(len(found), 2, found)
        self.assertIn("src/tools/ has no layer", found[0])


if __name__ == "__main__":
    unittest.main()
