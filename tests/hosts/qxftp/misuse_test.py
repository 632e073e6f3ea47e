#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""misuse_test.py QXFTP...: what cannot be meant, and what is missing."""

import json

from program import COMMAND, WINDOWS, ProgramCase, Terminal, chosen, main

NO_TERMINAL = ["setsid", "--wait", *COMMAND]
# The others need a terminal and files of Linux, or are of the same code.
ON_WINDOWS = ("test_is_told_before", "test_library", "test_server_and_login", "test_a_password_is_never_shown")
# What is wrong, and a part of what is said.
WRONG = [
    ([], "which command"),
    (["frob"], "frob"),
    (["ls"], "PATH is required"),
    (["ls", "/pub"], "which server"),
    (["ls", "--frob", "ftp://h/"], "--frob"),
    (["--port", "0", "--host", "h", "ls", "/"], "--port"),
    (["--port", "70000", "--host", "h", "ls", "/"], "--port"),
    (["--host", "ftp://h/pub", "ls", "/"], "without a path"),
    (["ls", "ftp://h:0/"], "1 to 65535"),
    (["ls", "ftp://h:70000/"], "1 to 65535"),
    (["ls", "ftp://"], "no host"),
    (["ls", "http://h/"], "none of ftp"),
    (["ls", "ftp://h/a%0ADELE%20b"], "control character"),
    (["ls", "ftp://h/%zz"], "two hex digits"),
    (["ls", "ftp://" + "h" * 256], "too long"),
    (["copy", "ftp://h/a"], "PATH"),
    (["copy", "ftp://h/a", "ftp://other/b"], "one server"),
    (["copy", "ftp://u:p@h/a", "ftp://u:p@h/b", "ftp://u:p@h/c"], "with a slash at its end"),
    (["http", "ftp://h/", "x"], "http://"),
    (["--json", "read", "ftp://h/a"], "--output"),
]


class WrongUsage(ProgramCase):
    def test_is_told_before_anything_is_done(self):
        for words, text in WRONG[:3] if WINDOWS else WRONG:
            self.assertIn(text, self.fail_with(2, *words), words)

    def test_is_told_in_json_too(self):
        document = self.results("ls", "/pub")
        self.assertEqual((document["ok"], document["exitCode"]), (False, 2))
        self.assertIn("which server", document["error"]["text"])

    def test_is_told_in_json_also_of_an_option_that_is_read_before(self):
        """There was no document."""
        for words in (["--port", "0", "ls", "/", "--json"], ["--json", "--retries", "x", "ls", "/"]):
            document = json.loads(self.run_program(*words).stdout)
            self.assertEqual((document["ok"], document["exitCode"]), (False, 2))


class Missing(ProgramCase):
    def test_library(self):
        server = self.address(self.start())
        none = self.local(self.folder / "none")
        self.assertIn("is not there", self.fail_with(6, "--library", none, "ls", server))
        text = self.local(self.write("text", "not a library"))
        self.assertIn("cannot be used", self.fail_with(6, "--library", text, "ls", server))
        document = json.loads(self.run_program("--json", "--library", none, "ls", server).stdout)
        self.assertEqual(document["exitCode"], 6)

    def test_server_and_login(self):
        refused = self.start("refused-port")
        self.fail_with(4, "ls", f"ftp://127.0.0.1:{refused.address[1]}/")
        server = self.start(password="right")
        wrong = f"ftp://me:wrong@127.0.0.1:{server.address[1]}/"
        document = self.results("ls", wrong)
        self.assertEqual((document["exitCode"], document["results"][0]["error"]["number"]), (4, 12014))
        self.assertNotIn("wrong", json.dumps(document))

    def test_a_server_that_ends_before_the_login_is_none(self):
        rules = [{"on": "PASS", "connection": 1, "do": ["close"]}, {"on": "DELE", "do": ["close"]}]
        server = self.address(self.start(tree={"/pub/a": "a"}, rules=rules), "/pub/a")
        self.fail_with(4, "--retries", "0", "ls", server)
        self.fail_with(1, "--retries", "0", "rm", server)

    def test_folder_in_place_of_a_file(self):
        """The words were those of the compiler's library."""
        server = self.address(self.start())
        self.assertIn("cannot be read", self.fail_with(4, "--netrc", self.folder, "ls", server))
        self.assertIn("cannot be read", self.fail_with(1, "write", self.folder, server + "/new"))

    def test_password_without_a_terminal(self):
        done = self.run_program("--no-netrc", "ls", "ftp://me@127.0.0.1:1/", command=NO_TERMINAL)
        self.assertEqual(done.returncode, 4)
        self.assertIn("no password of me at 127.0.0.1, and no terminal", done.stderr)

    def test_netrc_that_others_may_read(self):
        server = self.start(user="me", password="secret")
        host, port = server.address
        netrc = self.write("netrc", f"machine {host} login me password secret\n")
        netrc.chmod(0o644)
        told = self.fail_with(4, "--netrc", netrc, "ls", f"ftp://{host}:{port}/")
        self.assertIn(f"chmod 600 {netrc}", told)
        self.assertEqual(server.ask("log")["connections"], [])
        netrc.chmod(0o600)
        self.succeed("--netrc", netrc, "ls", f"ftp://{host}:{port}/")


class Texts(ProgramCase):
    def setUp(self):
        super().setUp()
        self.server = self.start(tree={"/pub/a": "a", "/b": "b"})
        self.host = ["--host", "127.0.0.1", "--port", self.server.address[1]]

    def test_too_long_or_with_a_line_end_reach_no_server(self):
        for path in ("/" + "x" * 5000, "/a\r\nDELE /b"):
            self.fail_with(1, *self.host, "rm", path)
        self.assertNotIn("DELE /b", self.server.ask("log")["commands"])
        self.assertTrue(self.server.ask("stat", path="/b")["exists"])

    def test_a_password_is_never_shown(self):
        address = f"ftp://me:hunter2@127.0.0.1:{self.server.address[1]}/none"
        done = self.run_program("--verbose", "--json", "rm", address)
        self.assertIn("> PASS ****", done.stderr)
        self.assertNotIn("hunter2", done.stdout + done.stderr)


class NothingCanBeWritten(ProgramCase):
    def setUp(self):
        super().setUp()
        self.server = self.address(self.start(tree={"/pub/a": "a"}))

    def test_where_a_folder_is_to_be(self):
        for target in ("/dev/null/", "x" * 300 + "/"):
            self.assertIn("cannot be a folder", self.fail_with(1, "get", self.server + "/a", target))

    def test_to_the_standard_output(self):
        full = ["sh", "-c", 'exec "$@" > /dev/full', "sh", *COMMAND]
        for words in (["--help"], ["ls", self.server], ["--json", "ls", self.server], ["read", self.server + "/a"]):
            done = self.run_program(*words, command=full)
            self.assertEqual(done.returncode, 1, words)
            self.assertIn("cannot be written", done.stderr)


class AtTheTerminal(ProgramCase):
    def setUp(self):
        super().setUp()
        self.server = self.start(user="me", password="secret", tree={"/a": "a"})
        self.address_of_me = f"ftp://me@127.0.0.1:{self.server.address[1]}/"

    def test_a_password_is_asked_for_and_not_shown(self):
        terminal = Terminal(["--no-netrc", "ls", "-1", self.address_of_me])
        terminal.wait_for("Password of me at 127.0.0.1: ")
        terminal.type("secret\n")
        self.assertEqual(terminal.exit_code(), 0, terminal.output)
        self.assertIn("a\r\n", terminal.output)
        self.assertNotIn("secret", terminal.output)

    def test_ctrl_c_is_no_password(self):
        terminal = Terminal(["--no-netrc", "ls", self.address_of_me])
        terminal.wait_for("Password of me")
        terminal.type("\x03")
        self.assertEqual(terminal.exit_code(), 130, terminal.output)
        self.assertEqual(self.server.ask("log")["connections"], [])

    def test_colours_are_for_terminals_that_want_them(self):
        wrong = ["ls", "ftp://me:wrong@127.0.0.1:1/"]
        for settings, colour in ((["TERM=xterm"], True), (["TERM=xterm", "NO_COLOR=1"], False), (["TERM=dumb"], False)):
            terminal = Terminal(wrong, command=["env", *settings, *COMMAND])
            self.assertEqual(terminal.exit_code(), 4, terminal.output)
            self.assertEqual("\x1b[31mqxftp:\x1b[0m" in terminal.output, colour, terminal.output)
        self.assertNotIn("\x1b", self.fail_with(4, *wrong))


def load_tests(loader, tests, _pattern):
    return chosen(tests, ON_WINDOWS) if WINDOWS else tests


if __name__ == "__main__":
    main()
