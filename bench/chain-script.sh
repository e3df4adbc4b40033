#!/bin/sh
# What a sysop would write in place of the six stages: the same job in the
# shell, with cat, echo and the shell's own read. Run in the stage directory.
# bench/run-bench puts the tagline header in place of @TAGLINE_HEADER@,
# taken from the chain's contract, before it runs the script.
cr=$(printf '\r')
{ read -r _; read -r user; } < chain.txt
user=${user%"$cr"}
read -r sigs < orvand.cfg
sigs=${sigs%"$cr"}
cat input.msg >> i.msg
cat "$sigs/$user.ans" >> i.msg 2>/dev/null
cat "$sigs/$user" >> i.msg 2>/dev/null
# A tagline from 1 to 250, picked by the process number.
pick=$(($$ % 250 + 1))
n=0
while read -r tagline; do
  n=$((n + 1))
  [ "$n" -eq "$pick" ] && break
done < taglines.orv
echo "$cr" >> i.msg
printf '@TAGLINE_HEADER@%s\n' "$tagline" >> i.msg
