// orvedit: the Synchronet 3 editor entry of this system. It runs the editor
// the sysop chose for the caller, then, only when the caller saved, the
// chain through the node runner orvnode, out of the caller's sight, and
// leaves the finished message in the BBS's message file.
//
//   Command Line of the editor entry:  ?orvedit %f EDITOR...
//   e.g.  ?orvedit %f ?slyedit %f      ?orvedit %f ?fseditor %f
//
// EDITOR... is an editor entry's own command line, as SCFG shows it: a
// module (?name) runs inside the BBS as that entry would run it; any other
// line is a native program with the caller's terminal as standard I/O.
// An aborted edit hands nothing back. Whether the chain runs, and how it
// went, is orvnode's to say: the BBS's log repeats its line. When the chain
// does not run or fails, the caller's text is handed back to the BBS as the
// editor wrote it.
// Written for the BBS's JavaScript engine: ECMAScript 5, nothing later.
"use strict";

// Bits of bbs.exec()'s mode (the BBS's sbbsdefs.js).
var EX_STDOUT = 1 << 1;
var EX_STDIN = 1 << 3;
var EX_NATIVE = 1 << 14;
var EX_NODISPLAY = 1 << 27;  // Windows: no console window on the sysop's screen

var USAGE = "the entry's command line is ?orvedit %f EDITOR..., e.g. ?orvedit %f ?slyedit %f";

// What a path on the node runner's command line may hold. On Linux the BBS
// splits a native command line at every blank and hands one holding any of
// < > | ; " to the shell; on Windows it puts its start-up directory in
// front of a line that begins with a quote. So no quoting can carry a blank
// or anything else through: such a path is refused.
var PLAIN_PATH = /^[A-Za-z0-9\/\\._:-]+$/;

// The BBS begins QUOTES.TXT with these two lines for an entry whose drop
// file is WWIV CHAIN.TXT, as WWIV's editors expect; SlyEdit and fseditor
// would show them to the caller as quoted lines.
var WWIV_QUOTES_HEADER = "#\r\n\r\n";

function say(level, text) {
	log(level, "orvedit: " + text);
}

function quoted(word) {
	return word.indexOf(" ") < 0 ? word : "\"" + word + "\"";
}

function directory_of(path) {
	return path.replace(/[^\/\\]*$/, "");
}

function name_of(path) {
	return path.replace(/^.*[\/\\]/, "");
}

// What the entry gave, or the reason it cannot be used.
function entry_arguments() {
	if (argc < 2)
		return { why: "no editor given" };
	var message = argv[0];
	var folder = directory_of(message);
	if (folder != system.temp_dir && folder != system.node_dir)
		return { why: "the first argument \"" + message + "\" is not the BBS's message file (%f)" };
	if (/^\?(.*[\/\\])?orvedit(\.js)?$/i.test(argv[1]))
		return { why: "the editor \"" + argv[1] + "\" is this module itself" };
	var module = /^[?*]/.test(argv[1]);
	var words = [];
	for (var i = 1; i < argc; i++) {
		// The BBS reads quotes in a module's arguments itself; a native
		// line must go to the program as it stands, split at its blanks.
		if (!module && /[ <>|;"]/.test(argv[i]))
			return { why: "the editor's word \"" + argv[i] + "\" holds a blank or one of < > | ; \", which would hand the line to a shell" };
		words.push(module ? quoted(argv[i]) : argv[i]);
	}
	return {
		message: message,
		editor: words.join(" "),
		module: module,
		slyedit: /^\?(.*[\/\\])?slyedit(\.js)?$/i.test(argv[1])
	};
}

// A file as it stands: the BBS's own test of whether an editor saved.
function state_of(file) {
	return { exists: file_exists(file), size: file_size(file), date: file_date(file) };
}

function saved(before, after) {
	return after.exists && (!before.exists || after.size != before.size || after.date != before.date);
}

// The editor entry's mode for bbs.exec(): none for a module, which the BBS
// runs itself; a native editor talks to the caller through standard I/O.
function editor_mode(entry) {
	return entry.module ? 0 : EX_NATIVE | EX_STDIN | EX_STDOUT;
}

function drop_file() {
	return file_getcase(system.node_dir + "chain.txt");
}

// A file of the BBS's with something in it to read. A FIFO in its place
// reads as empty and is never opened: opening one would wait for a writer.
function has_text(file) {
	return file && file_size(file) > 0;
}

// QUOTES.TXT as the caller should see it: the quoted lines only. The header
// is the BBS's only when it wrote the drop file with the quotes, for this
// reply; a message of someone's that begins with "#" keeps it.
function drop_wwiv_quotes_header() {
	var quotes = file_getcase(system.node_dir + "quotes.txt");
	var drop = drop_file();
	if (!has_text(quotes) || !drop || file_date(drop) < file_date(quotes))
		return;
	var file = new File(quotes);
	if (!file.open("rb"))
		return;
	var text = file.read();
	file.close();
	if (text.substr(0, WWIV_QUOTES_HEADER.length) != WWIV_QUOTES_HEADER)
		return;
	if (!file.open("wb"))
		return say(LOG_WARNING, "cannot rewrite " + quotes + "; the caller sees its WWIV header lines");
	file.write(text.substr(WWIV_QUOTES_HEADER.length));
	file.close();
}

// SlyEdit appends a tagline of its own (through the BBS's tag file) and,
// with auto-sign, the caller's name; each caller can switch both on in
// SlyEdit's settings, which it keeps per user. Off for every caller, before
// each edit: the chain adds the one tagline.
function keep_slyedit_from_signing() {
	if (user.is_guest)
		return;  // SlyEdit keeps no settings for a guest and reads none
	var number = String(user.number);
	while (number.length < 4)
		number = "0" + number;
	var path = system.data_dir + "user/" + number + ".SlyEdit_Settings";
	var settings = new File(path);
	if (!settings.open(file_exists(path) ? "r+" : "w+"))
		return say(LOG_WARNING, "cannot open " + path + "; SlyEdit's taglines and auto-sign stay as the caller set them");
	var done = settings.iniSetValue("BEHAVIOR", "enableTaglines", false)
		&& settings.iniSetValue("BEHAVIOR", "autoSignMessages", false);
	settings.close();
	if (!done)
		say(LOG_WARNING, "cannot write " + path + "; SlyEdit's taglines and auto-sign stay as the caller set them");
}

// The name the BBS wrote for an anonymous post, as the drop file has it
// (in capitals); null where the BBS does not tell it.
function anonymous_name() {
	var name = bbs.text("Anonymous");
	return name ? name.toUpperCase() : null;
}

// Line 2 of the drop file is the name the post is made under.
function anonymous_post() {
	var anonymous = anonymous_name();
	var drop = drop_file();
	if (!anonymous || !has_text(drop))
		return false;
	var file = new File(drop);
	if (!file.open("r"))
		return false;
	file.readln(256);
	var name = file.readln(256);
	file.close();
	return name !== null && name.toUpperCase() == anonymous;
}

function node_runner() {
	return file_getcase(system.exec_dir + "orvnode.exe") || file_getcase(system.exec_dir + "orvnode");
}

// The lines that orvnode appended to its log from `offset` on.
function log_lines_since(file, offset) {
	var log_file = new File(file);
	if (!(file_size(file) > offset) || !log_file.open("rb"))
		return [];
	log_file.position = offset;
	var lines = log_file.readAll(4096);
	log_file.close();
	return lines.filter(function (line) { return line.length > 0; });
}

function as_written(why) {
	return why + "; the caller's text is handed back to the BBS as written";
}

// The chain on the caller's saved text; the BBS's log says how it went.
// The message file keeps the caller's text whenever it did not run.
function run_chain(message, edit_began, anonymous) {
	var runner = node_runner();
	if (!runner)
		return say(LOG_ERR, as_written("no orvnode in " + system.exec_dir + " (run install.bat again)"));
	var paths = [runner, message];
	for (var i = 0; i < paths.length; i++) {
		if (!PLAIN_PATH.test(paths[i]))
			return say(LOG_ERR, as_written("the path " + paths[i] + " holds a character other than letters, digits"
				+ " and / \\ . _ - :, which the BBS's command line cannot carry; the chain does not run"));
	}
	var node_log = system.exec_dir + "nodes/" + bbs.node_num + "/orvnode.log";
	var offset = Math.max(file_size(node_log), 0);
	var words = [runner, "--edit-began=" + edit_began];
	if (anonymous)
		words.push("--anonymous");
	words.push(bbs.node_num, message);
	var before = state_of(message);
	var status = bbs.exec(words.join(" "), EX_NATIVE | EX_NODISPLAY, system.node_dir);
	var lines = log_lines_since(node_log, offset);
	if (lines.length == 0) {
		var why = runner + " returned " + status + " and wrote nothing to " + node_log;
		return say(LOG_ERR, saved(before, state_of(message)) ? why + "; the message file it left is handed back to the BBS"
			: as_written(why));
	}
	var outcome = lines[lines.length - 1];
	// A chain that ran and a blank message are the caller's business only.
	say(/: the chain ran;|: the caller's message is blank;/.test(outcome) ? LOG_INFO : LOG_WARNING, outcome);
}

var entry = entry_arguments();
if (entry.why) {
	say(LOG_ERR, entry.why + "; " + USAGE);
	exit(1);
}
if (entry.slyedit)
	keep_slyedit_from_signing();
drop_wwiv_quotes_header();
var before = state_of(entry.message);
var edit_began = time();
var editor_status = bbs.exec(entry.editor, editor_mode(entry), system.node_dir);
// The BBS appends the editor's tagline from its tag file: the chain's is
// the message's one tagline.
file_remove(system.temp_dir + "editor.tag");
if (!bbs.online) {
	// The BBS keeps the caller's own text as a draft and posts nothing.
	say(LOG_INFO, "the caller hung up in the editor; the chain does not run");
	exit(1);
}
if (editor_status != 0 || !saved(before, state_of(entry.message))) {
	say(LOG_INFO, "no message saved (the editor returned " + editor_status + "); nothing is handed back");
	exit(1);
}
try {
	run_chain(entry.message, edit_began, anonymous_post());
} catch (error) {
	say(LOG_ERR, as_written("the chain did not run (" + error + ")"));
}
exit(0);
