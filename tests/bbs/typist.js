// The tests' editor module, in the BBS's JavaScript (ECMAScript 5), in
// SlyEdit's place and doing what SlyEdit does with the message file argv[0]:
// it starts from the text already there, and what the caller types follows
// it, a line at a time with writeln (a bare LF ends each line). Ctrl-Q puts
// in the lines of QUOTES.TXT as the BBS wrote it. Ctrl-Z saves; Ctrl-C
// aborts (exit status 1, as SlyEdit's); a caller who hangs up gets what they
// wrote saved and exit status 1, as SlyEdit does it, for the BBS's draft.
// Ctrl-F saves and then fails (exit status 2). Like SlyEdit, it
// reads the caller's settings file in data/user/: with enableTaglines=true
// it writes a tagline to the tag file that line 7 of MSGINF names, with
// autoSignMessages=true it signs the message with the caller's name. Both
// are read when it starts; Ctrl-U switches taglines on, as the caller can in
// SlyEdit's settings dialogue.
var SAVE = "\x1a", ABORT = "\x03", QUOTE = "\x11", SAVE_AND_FAIL = "\x06", TAGLINES_ON = "\x15";

function lines_of(path) {
	var file = new File(path);
	if (!file.open("rb"))
		return [];
	var lines = file.readAll(4096);
	file.close();
	return lines;
}

function setting(name) {
	var number = String(user.number);
	while (number.length < 4)
		number = "0" + number;
	var lines = user.is_guest ? [] : lines_of(system.data_dir + "user/" + number + ".SlyEdit_Settings");
	for (var i = 0; i < lines.length; i++) {
		var pair = /^\s*([^=]*?)\s*=\s*(.*?)\s*$/.exec(lines[i]);
		if (pair && pair[1].toLowerCase() == name.toLowerCase())
			return pair[2] == "true";
	}
	return false;
}

var taglines = setting("enableTaglines"), auto_sign = setting("autoSignMessages");
var text = "", status = 0;
var quotes = file_getcase(system.node_dir + "QUOTES.TXT");
for (;;) {
	var key = console.getkey();
	if (key == ABORT)
		exit(1);
	if (key == "") {
		status = 1;
		break;
	}
	if (key == QUOTE && quotes) {
		var quoted = lines_of(quotes);
		for (var q = 0; q < quoted.length; q++)
			text += quoted[q] + "\r\n";
		continue;
	}
	if (key == TAGLINES_ON) {
		taglines = true;
		continue;
	}
	if (key == SAVE_AND_FAIL)
		status = 2;
	if (key == SAVE || key == SAVE_AND_FAIL)
		break;
	text += key;
}
var lines = file_exists(argv[0]) ? lines_of(argv[0]) : [];
var typed = text.split("\r\n");
if (typed[typed.length - 1] == "")
	typed.pop();
lines = lines.concat(typed);
if (auto_sign)
	lines.push("", user.alias);
var message = new File(argv[0]);
if (!message.open("wb"))
	exit(1);
for (var i = 0; i < lines.length; i++)
	message.writeln(lines[i]);
message.close();
var msginf = lines_of(system.node_dir + "MSGINF");
if (taglines && status != 1 && msginf.length >= 7 && msginf[6] != "") {
	var tag = new File(msginf[6]);
	if (tag.open("wb")) {
		tag.writeln("... SlyEdit's own tagline");
		tag.close();
	}
}
exit(status);
