# SPDX-License-Identifier: MIT
# bash completion for tallybook. The candidates come from the program itself
# (tallybook __complete WORD...), so they follow its subcommands, options and formats.
_tallybook() {
    local -a args=()
    local i word
    # bash splits "--format=js" at the "="; the program wants the word whole.
    for ((i = 1; i <= COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        if [[ $word == "=" || ${COMP_WORDS[i - 1]} == "=" && $i -gt 1 ]] && ((${#args[@]})); then
            args[${#args[@]} - 1]+=$word
        else
            args+=("$word")
        fi
    done
    local cur=${COMP_WORDS[COMP_CWORD]}
    [[ $cur == "=" ]] && cur=""
    local candidates
    candidates=$("${COMP_WORDS[0]}" __complete "${args[@]}" 2>/dev/null) || return 0
    COMPREPLY=()
    if [[ $candidates == ":files" ]]; then
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
        return 0
    fi
    # A value after "--option=" is completed as bash sees it: without the option.
    local last=${args[${#args[@]} - 1]}
    [[ $last == --*=* ]] && candidates=${candidates//${last%%=*}=/}
    mapfile -t COMPREPLY < <(compgen -W "$candidates" -- "$cur")
}
complete -F _tallybook tallybook
