# bash completion for kestor-cli                                   -*- shell-script -*-
#
# Subcommands and their options are listed here (the install test compares them
# with each subcommand's --help). Template, style and site names are asked of the
# program itself, which answers from the installed data and the saved state in a
# few milliseconds.

# The installed templates' names, one per line.
_kestor_cli_templates() {
    "$1" templates --json 2>/dev/null | sed -n 's/.*"name":"\([^"]*\)".*/\1/p'
}

# The styles of the template named on the line, else of every template.
_kestor_cli_styles() {
    local program=$1 template=$2 line
    "$program" templates --json 2>/dev/null | while IFS= read -r line; do
        [[ -z $template || $line == *"\"name\":\"$template\""* ]] || continue
        [[ $line == *'"styles":['* ]] || continue
        line=${line#*\"styles\":[}
        line=${line%%]*}
        line=${line//\"/}
        local IFS=,
        printf '%s\n' $line
    done
}

# The saved FTP site profiles' names, one per line.
_kestor_cli_sites() {
    "$1" sites 2>/dev/null | cut -f1
}

_kestor_cli() {
    local cur prev words cword
    _init_completion || return

    local program=${words[0]}
    local commands="generate history info sites templates upload version zip"

    # The subcommand is the first word that is not an option.
    local command="" i
    for ((i = 1; i < cword; i++)); do
        if [[ ${words[i]} != -* ]]; then
            command=${words[i]}
            break
        fi
    done

    if [[ -z $command ]]; then
        if [[ $cur == -* ]]; then
            COMPREPLY=($(compgen -W '--help --version' -- "$cur"))
        else
            COMPREPLY=($(compgen -W "$commands" -- "$cur"))
        fi
        return
    fi

    local options
    case $command in
        generate)
            case $prev in
                --source | --out | --template-root)
                    _filedir -d
                    return
                    ;;
                --project)
                    _filedir kpj
                    return
                    ;;
                --template)
                    local IFS=$'\n'
                    COMPREPLY=($(compgen -W "$(_kestor_cli_templates "$program")" -- "$cur"))
                    return
                    ;;
                --style)
                    local template="" j
                    for ((j = 1; j < cword - 1; j++)); do
                        [[ ${words[j]} == --template ]] && template=${words[j + 1]}
                    done
                    local IFS=$'\n'
                    COMPREPLY=($(compgen -W "$(_kestor_cli_styles "$program" "$template" | sort -u)" -- "$cur"))
                    return
                    ;;
                --title | --image-size | --thumb-size | --rows | --columns | --quality | \
                    --watermark | --charset | --jobs)
                    return
                    ;;
            esac
            options="--help --source --project --no-subfolders --template --template-root
                     --style --no-style --out --title --image-size --thumb-size --rows
                     --columns --quality --watermark --charset --jobs --clean --full
                     --no-history --timings"
            ;;
        upload)
            case $prev in
                --site)
                    local IFS=$'\n'
                    COMPREPLY=($(compgen -W "$(_kestor_cli_sites "$program")" -- "$cur"))
                    return
                    ;;
                --password-file | --ca-file)
                    _filedir
                    return
                    ;;
                --host)
                    _known_hosts_real -- "$cur"
                    return
                    ;;
                --port | --user | --remote-path)
                    return
                    ;;
            esac
            if [[ $cur != -* ]]; then
                _filedir -d
                return
            fi
            options="--help --site --host --port --user --password-file --remote-path
                     --passive --ca-file --all --delete-removed"
            ;;
        info)
            if [[ $cur != -* ]]; then
                _filedir
                return
            fi
            options="--help --json"
            ;;
        zip)
            if [[ $cur != -* ]]; then
                _filedir
                return
            fi
            options="--help"
            ;;
        history | sites | templates)
            options="--help --json"
            ;;
        version)
            options="--help"
            ;;
        *)
            return
            ;;
    esac
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
} &&
    complete -F _kestor_cli kestor-cli

# ex: filetype=sh
