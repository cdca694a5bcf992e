"""The map stays true: every repository path that docs/architecture.md and
CONTRIBUTING.md name exists, and so does a file for every bare file name they
give in backticks."""
import os
import re
import unittest

ROOT = os.environ.get("QRX_SOURCE", os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
DOCUMENTS = ["docs/architecture.md", "CONTRIBUTING.md"]
TOP_FOLDERS = ("src/", "tests/", "tools/", "fuzz/", "bench/", "examples/", "docs/", "cmake/")
TOP_FILES = {"Makefile", "CMakeLists.txt", "README.md", "CONTRIBUTING.md"}
FILE_NAME = re.compile(r"^[\w.-]+\.(h|cpp|inc|py|sh|md|cmake|rc|txt|png|xml)$")
# A placeholder or a pattern stands for files, not a file.
PLACEHOLDER = re.compile(r"[<>*]|\.\.\.")


def named_paths(text):
    """(token, is_link) for every backticked token and every relative link target."""
    found = [(t, False) for t in re.findall(r"`([^`\n]+)`", text)]
    found += [(t, True) for t in re.findall(r"\]\(([^)#\s]+)(?:#[^)]*)?\)", text) if "://" not in t]
    return found


def file_names_in_tree():
    names = set()
    for root, folders, files in os.walk(ROOT):
        folders[:] = [f for f in folders if f not in ("build", ".git")]
        names.update(files)
    return names


class DocumentPathsTest(unittest.TestCase):
    def test_every_named_path_exists(self):
        names = file_names_in_tree()
        for document in DOCUMENTS:
            with open(os.path.join(ROOT, document), encoding="utf-8") as f:
                text = f.read()
            for token, is_link in named_paths(text):
                token = token.strip()
                if PLACEHOLDER.search(token):
                    continue
                if is_link:
                    path = os.path.normpath(os.path.join(ROOT, os.path.dirname(document), token))
                elif token.startswith(TOP_FOLDERS) or token in TOP_FILES:
                    path = os.path.join(ROOT, token.split()[0])
                elif FILE_NAME.match(token):
                    with self.subTest(document=document, name=token):
                        self.assertTrue(token in names, f"{document} names {token}, which no file is called: bring the document up to date")
                    continue
                else:
                    continue
                with self.subTest(document=document, path=token):
                    self.assertTrue(os.path.exists(path), f"{document} names {token}, which does not exist: bring the document up to date")


if __name__ == "__main__":
    unittest.main()
