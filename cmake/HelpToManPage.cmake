# Writes velmora-cli's manual page from its --help text, so the two always
# agree. Run with -DCLI=<velmora-cli> -DVERSION=<x.y.z> -DOUTPUT=<file>.
execute_process(COMMAND "${CLI}" --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${CLI} --help failed")
endif()

# roff: backslashes escaped, lines starting with a dot or quote protected.
string(REPLACE "\\" "\\e" help "${help}")
string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")

file(WRITE "${OUTPUT}" ".TH VELMORA-CLI 1 \"\" \"velmora-cli ${VERSION}\" \"User Commands\"
.SH NAME
velmora-cli \\- master audio tracks with the Velmora II engine
.SH DESCRIPTION
velmora-cli masters a WAV, AIFF, MP3 or FLAC track with the same engine as the
Velmora II application, and lists the presets it shares with it.
.PP
.nf
${help}.fi
.SH FILES
.TP
.I ~/.config/Orvane/Velmora/presets.2.xml
the presets, shared with the application
")
