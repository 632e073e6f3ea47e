// SPDX-License-Identifier: MIT
#include "hosts/qxftp/ManualText.h"

namespace qxftp {
namespace {

const std::vector<Section> kSections = {
    {"Addresses",
     "A path on a server is a whole address, or a path at the server that --host names. It begins at the "
     "server's root. In user and path \"%20\" is a blank. Where no user is named the netrc file may name "
     "one, else it is the anonymous one.",
     {{"ftp://[USER@]HOST[:PORT]/PATH", "plain FTP; an address of IPv6 stands in brackets"},
      {"ftpes://...", "encrypted before the login"},
      {"ftps://...", "encrypted from the first byte, at port 990"},
      {"...;fingerprint=sha256:HEX",
       "the certificate has these 64 hex digits, and nothing else is asked of it"},
      {"...;verify=no", "any certificate will do"},
      {"...;tls=1.2", "nothing newer than TLS 1.2"}}},
    {"Wildcards",
     "In the last part of a path \"*\", \"?\" and \"[a-z]\" stand for names on the server. They want "
     "quotation marks, or the shell takes them for its own. With --literal they are characters as any other.",
     {}},
    {"Transfers",
     "On a terminal a line shows how far they are; of an upload that is what the system has taken, the last "
     "of which may be on its way still. After a cancel, on a full disk, and where a server was out of reach "
     "twice in a row, what is left to do is not tried.",
     {{"download",
       "comes in a file \".qx-NUMBER.part\" beside its target, which gets the name when it is whole; a "
       "failure and a cancel remove it, a second Ctrl-C does not"},
      {"upload", "is done when the server has all bytes; one that was cancelled may be there in part"},
      {"links", "are followed here, but not to a folder above; on a server they are what they lead to"},
      {"names",
       "one that is no name here, or differs from another one in nothing that counts here, is a failure; on "
       "a server those that begin with a dot are not listed, nor are folders whose path has more than 255 "
       "bytes"},
      {"target",
       "a file keeps its rights, and a link gives way to a file; a device or a pipe is a failure, but "
       "to http"},
      {"move",
       "gives a file the name \"qx-move-NUMBER.tmp\" before it goes: were the copy the same file by a link, "
       "both would go"}}},
    {"Mirrors",
     "Files are the same when their sizes and times are.",
     {{"times",
       "of a download are the server's, as exactly as it lists them: in seconds, minutes or days; an upload "
       "is not older than what it was made of"},
      {"clock", "a server's that may be behind is asked by a file \"qx-clock-NUMBER.tmp\", which goes again"},
      {"in the way",
       "a file where a folder has to be, or the other way round, is a failure without --delete"},
      {"--delete",
       "removes nothing where a folder could not be listed, here or there; a link on the server goes alone, "
       "and what it leads to stays"}}},
    {"Passwords",
     "None has to stand on the command line, where other users of the machine can read it. The first of "
     "these that has one counts:",
     {{"address", "ftp://USER:PASSWORD@HOST/ is understood, for what is no secret"},
      {"--password-file FILE", "the first line; \"-\" is the standard input"},
      {"QXFTP_PASSWORD", "a variable of the environment"},
      {"netrc file", "~/.netrc, on Windows %USERPROFILE%\\_netrc"},
      {"terminal", "the password is asked for, and not shown"}}},
    {"Files of passwords", "A password file or a netrc file that others may read is refused.", {}},
    {"Output",
     "Results go to the standard output, failures and the protocol to the standard error output. Control "
     "characters in names are shown as \"\\n\" or \"\\x1b\". Colours are for terminals alone, and for none "
     "where NO_COLOR is set. With --json the standard output has one document: \"command\", \"results\" with "
     "an object for each path (\"path\", \"ok\", \"error\" after a failure, and what the command tells), "
     "\"ok\" and \"exitCode\". An entry's \"url\" has the very bytes of its name and can be given back.",
     {}},
    {"Ctrl-C",
     "The first one ends what is being done, also where a server keeps silent, and tells what may be left of "
     "it and what was not tried; what a command has done by then stays done. The second one ends the program "
     "at once. The end of the terminal is like a first one, but to what nohup has started.",
     {}},
    {"Exit codes",
     "An answer of the server that says less than it seems to, such as a copy of which not all has arrived, "
     "is a failure.",
     {{"0", "done"},
      {"1", "failed"},
      {"2", "wrong usage; nothing was done"},
      {"3", "failed for some of several paths"},
      {"4", "no connection, no encryption or no login, nor a word of the server before one"},
      {"5", "the answer to a question is no"},
      {"6", "the library is missing, or of another version"},
      {"130", "cancelled"}}},
    {"Proxies", "They are those of the system's settings: on Linux ftp_proxy, all_proxy and no_proxy.", {}},
};

// "-v,--verbose" -> "-v, --verbose"
std::string spaced(std::string names) {
  for (std::size_t at = names.find(','); at != std::string::npos; at = names.find(',', at + 2))
    names.insert(at + 1, " ");
  return names;
}

bool isHidden(const CLI::Option& option) { return option.get_group().empty(); }

bool takesWord(const CLI::Option& option) { return option.get_items_expected_max() != 0; }

std::string valueName(const CLI::Option& option) {
  return option.get_option_text().empty() ? option.get_type_name() : option.get_option_text();
}

template <typename Use>
void forOptions(const CLI::App& app, Use&& use) {
  for (const CLI::Option* option : app.get_options()) {
    const bool isRepeatedHelp = app.get_parent() != nullptr && option == app.get_help_ptr();
    if (!isHidden(*option) && !option->get_positional() && !isRepeatedHelp) use(*option);
  }
}

std::string wordName(const CLI::Option& word) {
  const std::string name = word.get_name(true) + (word.get_items_expected_max() > 1 ? "..." : "");
  return word.get_required() ? name : "[" + name + "]";
}

CommandText commandText(const CLI::App& command) {
  CommandText text{.name = command.get_name(),
                   .alias = command.get_aliases().empty() ? "" : command.get_aliases().front(),
                   .usage = "qxftp [OPTION...] " + command.get_name(),
                   .text = command.get_description(),
                   .example = command.get_footer().substr(command.get_footer().find(": ") + 2),
                   .words = {},
                   .options = optionTexts(command)};
  for (const CLI::Option* word : command.get_options()) {
    if (!word->get_positional()) continue;
    text.usage += " " + wordName(*word);
    text.words.push_back({wordName(*word), word->get_description()});
  }
  return text;
}

}  // namespace

std::span<const Section> sections() { return kSections; }

std::vector<Term> optionTexts(const CLI::App& app) {
  std::vector<Term> texts;
  forOptions(app, [&](const CLI::Option& option) {
    const std::string names = spaced(option.get_name(false, true));
    const std::string value = takesWord(option) ? " " + valueName(option) : "";
    const std::string usual = option.get_default_str().empty() ? "" : " (" + option.get_default_str() + ")";
    texts.push_back({names + value, option.get_description() + usual});
  });
  return texts;
}

std::vector<CommandText> commandTexts(const CLI::App& app) {
  std::vector<CommandText> texts;
  for (const CLI::App* command : app.get_subcommands({})) texts.push_back(commandText(*command));
  return texts;
}

OptionNames optionNames(const CLI::App& app) {
  OptionNames names;
  forOptions(app, [&](const CLI::Option& option) {
    auto& list = takesWord(option) ? names.withWord : names.alone;
    for (const std::string& name : option.get_lnames()) list.push_back("--" + name);
    for (const std::string& name : option.get_snames()) list.push_back("-" + name);
  });
  return names;
}

}  // namespace qxftp
