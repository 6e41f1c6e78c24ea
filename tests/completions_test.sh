#!/usr/bin/env bash
# The programs' shell completions as the shells run them (usage:
# completions_test.sh COMPLETIONS_DIR WORK_DIR): bash's through
# bash-completion, a table of command lines and what Tab offers for the last
# word; zsh's read by zsh and autoloaded from its folder.
set -u
dir=$(cd "$1" && pwd)
work=$2
source /usr/share/bash-completion/bash_completion
source "$dir/cordic-report"
source "$dir/cordic-bench"

# What bash offers for LINE's last word (a LINE ending in a blank: a new
# word), sorted, on one line.
offered() {
    local line=$1
    read -ra COMP_WORDS <<<"$line"
    [[ $line == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE=$line
    COMP_POINT=${#line}
    COMPREPLY=()
    local spec
    spec=$(complete -p "${COMP_WORDS[0]}") || return
    spec=${spec#*-F }
    # (compopt, for no blank after "--csv=", works in a real completion only)
    "${spec%% *}" "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" 2>/dev/null
    ((${#COMPREPLY[@]})) && printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' '
}

mkdir -p "$work" && cd "$work" && rm -f ./* && touch dump.csv
failed=0
while IFS='|' read -r line expected; do
    got=$(offered "$line")
    if [[ $got != "$expected" ]]; then
        echo "bash: '$line<Tab>' offers '$got', not '$expected'"
        failed=1
    fi
done <<'TABLE'
cordic-bench -|--help --version -h 
cordic-bench --v|--version 
cordic-report --vectors-format=|c-header csv readmemh 
cordic-report --import-format |auto decimal hex 
cordic-report --json --no-t|--no-timing 
cordic-report --csv=|dump.csv 
cordic-report --import |dump.csv 
cordic-report --trace=|
cordic-report --vectors-f|--vectors-format= 
TABLE
# Every long option once, among them the table's first and last.
all=$(offered "cordic-report --")
for option in --csv= --json --import= --vectors-format= --stride= --no-timing --help --version; do
    [[ " $all" == *" $option "* ]] || { echo "bash: 'cordic-report --<Tab>' lacks $option: $all"; failed=1; }
done

# zsh: the specs as zsh reads them (an _arguments that prints its
# arguments), each one option's, and compinit finding each file.
specs=$(zsh -f -c "_arguments() { print -rl -- \"\$@\" }; source '$dir/zsh/_cordic-report'")
while IFS= read -r spec; do
    [[ $specs == *$'\n'"$spec"$'\n'* ]] || { echo "zsh: no spec '$spec' in: $specs"; failed=1; }
done <<'TABLE'
--import=[measure a port's results, read from FILE]:file:_files
--vectors-format=[csv]:format:(csv readmemh c-header)
--stride=[the C header's N, 1 to 65536]:n: 
--json[print the summary as JSON instead of the table]
TABLE
for program in cordic-bench cordic-report; do
    zsh -n "$dir/zsh/_$program" || { echo "zsh: _$program does not parse"; failed=1; }
    kind=$(zsh -f -c "fpath=('$dir/zsh' \$fpath); autoload -Uz compinit && compinit -u -d '$work/zcompdump' &&
                      print -r -- \${_comps[$program]}")
    [[ $kind == "_$program" ]] || { echo "zsh: compinit gives '$kind' for $program, not _$program"; failed=1; }
done
exit $failed
