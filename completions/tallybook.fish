# SPDX-License-Identifier: MIT
# fish completion for tallybook. The candidates come from the program itself
# (tallybook __complete_described WORD...), so they follow its subcommands, options and
# formats; a subcommand or an option comes with its line of the help after a tab, as fish
# shows it.
function __tallybook_complete
    set -l before (commandline -opc)
    set -l current (commandline -ct)
    set -l result ($before[1] __complete_described $before[2..-1] "$current" 2>/dev/null)
    if test "$result" = ":files"
        __fish_complete_path "$current"
    else
        printf '%s\n' $result
    end
end
complete -c tallybook -f -a '(__tallybook_complete)'
