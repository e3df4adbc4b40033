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
// An aborted edit posts nothing. When the chain cannot run or fails, the
// caller's text is posted as the editor wrote it, and the BBS's log says why.
// Written for the BBS's JavaScript engine: ECMAScript 5, nothing later.
"use strict";

// Bits of bbs.exec()'s mode (the BBS's sbbsdefs.js).
var EX_STDOUT = 1 << 1;
var EX_STDIN = 1 << 3;
var EX_NATIVE = 1 << 14;
var EX_NODISPLAY = 1 << 27;  // Windows: no console window on the sysop's screen

var USAGE = "the entry's command line is ?orvedit %f EDITOR..., e.g. ?orvedit %f ?slyedit %f";

function say(level, text) {
	log(level, "orvedit: " + text);
}

function quoted(word) {
	return word.indexOf(" ") < 0 ? word : "\"" + word + "\"";
}

function directory_of(path) {
	return path.replace(/[^\/\\]*$/, "");
}

// What the entry gave, or the reason it cannot be used.
function entry_arguments() {
	if (argc < 2)
		return { why: "no editor given" };
	var message = argv[0];
	var folder = directory_of(message);
	if (folder != system.temp_dir && folder != system.node_dir)
		return { why: "the first argument \"" + message + "\" is not the BBS's message file (%f)" };
	var words = [];
	for (var i = 1; i < argc; i++)
		words.push(quoted(argv[i]));
	var editor = words.join(" ");
	if (/^\?(.*[\/\\])?orvedit(\.js)?$/i.test(argv[1]))
		return { why: "the editor \"" + argv[1] + "\" is this module itself" };
	return { message: message, editor: editor };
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
function editor_mode(editor) {
	return /^[?*]/.test(editor) ? 0 : EX_NATIVE | EX_STDIN | EX_STDOUT;
}

function node_runner() {
	return file_getcase(system.exec_dir + "orvnode.exe") || file_getcase(system.exec_dir + "orvnode");
}

// The lines that orvnode appended to its log from `offset` on.
function log_lines_since(file, offset) {
	var log_file = new File(file);
	if (!log_file.open("rb"))
		return [];
	log_file.position = offset;
	var lines = log_file.readAll(4096);
	log_file.close();
	return lines.filter(function (line) { return line.length > 0; });
}

// The chain on the caller's saved text; the BBS's log says how it went.
// The message file keeps the caller's text whenever it did not run.
function run_chain(message) {
	var drop = file_getcase(system.node_dir + "chain.txt");
	if (!drop)
		return say(LOG_WARNING, "no drop file CHAIN.TXT in " + system.node_dir
			+ " (the entry's BBS Drop File Type must be WWIV CHAIN.TXT); the caller's text is posted as written");
	if (file_date(drop) < bbs.logon_time)
		return say(LOG_WARNING, drop + " is older than this caller's logon (the entry's BBS Drop File Type"
			+ " must be WWIV CHAIN.TXT); the caller's text is posted as written");
	var runner = node_runner();
	if (!runner)
		return say(LOG_ERR, "no orvnode in " + system.exec_dir + " (run install.bat again); the caller's text is posted as written");
	var node_log = system.exec_dir + "nodes/" + bbs.node_num + "/orvnode.log";
	var offset = Math.max(file_size(node_log), 0);
	var status = bbs.exec(quoted(runner) + " " + bbs.node_num + " " + quoted(message),
		EX_NATIVE | EX_NODISPLAY, system.node_dir);
	var lines = log_lines_since(node_log, offset);
	if (lines.length == 0)
		return say(LOG_ERR, runner + " returned " + status + " and wrote nothing to " + node_log
			+ "; the caller's text is posted as written");
	var outcome = lines[lines.length - 1];
	// Only a chain that ran is news of no concern to the sysop.
	say(/: the chain ran;/.test(outcome) ? LOG_INFO : LOG_WARNING, outcome);
}

var entry = entry_arguments();
if (entry.why) {
	say(LOG_ERR, entry.why + "; " + USAGE);
	exit(1);
}
var before = state_of(entry.message);
var editor_status = bbs.exec(entry.editor, editor_mode(entry.editor), system.node_dir);
if (editor_status != 0 || !saved(before, state_of(entry.message))) {
	say(LOG_INFO, "no message saved (the editor returned " + editor_status + "); nothing is posted");
	exit(1);
}
if (!bbs.online) {
	// The BBS keeps the caller's own text as a draft and posts nothing.
	say(LOG_INFO, "the caller hung up in the editor; the chain does not run");
	exit(1);
}
try {
	run_chain(entry.message);
} catch (error) {
	say(LOG_ERR, "the chain did not run (" + error + "); the caller's text is posted as written");
}
exit(0);
