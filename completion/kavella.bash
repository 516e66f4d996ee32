# bash completion for kavella(1): the commands, their options, the line's values, the serial
# devices for --port and the dump files. It builds on bash-completion's helpers, which load it
# from their completions folder on the first Tab after "kavella".

# The serial devices a user gives to --port, one a line, as the program names them when the
# port's device is missing: the entries of DEV/serial/by-id where there are any, otherwise
# DEV's ttyUSB, ttyACM and the ttyS ports that have a UART (a type other than 0 in
# SYS/class/tty), each kind by number. DEV and SYS are /dev and /sys unless given.
_kavella_serial_devices() {
    local dev=${1:-/dev} sys=${2:-/sys} entry kind number type
    local LC_ALL=C
    local -a found=()
    for entry in "$dev"/serial/by-id/*; do
        [[ -e $entry && ! -d $entry ]] && found+=("$entry")
    done
    if ((${#found[@]})); then
        printf '%s\n' "${found[@]}"
        return
    fi
    for kind in ttyUSB ttyACM ttyS; do
        # Indexed by number, so that the array's own order is the numeric one.
        local -a byNumber=()
        for entry in "$dev/$kind"*; do
            number=${entry#"$dev/$kind"}
            [[ $number =~ ^[0-9]{1,9}$ && -e $entry && ! -d $entry ]] || continue
            if [[ $kind == ttyS ]]; then
                type=0
                read -r type 2>/dev/null <"$sys/class/tty/$kind$number/type"
                [[ $type =~ ^[0-9]+$ ]] && ((10#$type != 0)) || continue
            fi
            byNumber[10#$number]+=$entry$'\n'
        done
        printf '%s' "${byNumber[@]}"
    done
}

_kavella() {
    local cur prev words cword split
    _init_completion -s || return

    # A command is the first word; any other first word belongs to the full screen.
    local command=
    if ((cword > 1)) && [[ ${words[1]} != -* && ${words[1]} != */* ]]; then
        command=${words[1]}
    fi

    local i
    for ((i = 2; i < cword; i++)); do
        if [[ -n $command && ${words[i]} == -- ]]; then
            [[ $command == ports ]] || _filedir dmp
            return
        fi
    done

    case $prev in
        --port)
            local IFS=$'\n'
            COMPREPLY=($(compgen -W "$(_kavella_serial_devices)"$'\nCOM1\nCOM2\nCOM3\nCOM4' \
                -- "$cur"))
            # A device by another name, such as a pseudo-terminal, is a path like any other.
            ((${#COMPREPLY[@]})) || _filedir
            compopt -o nosort 2>/dev/null
            return
            ;;
        --trace)
            _filedir
            return
            ;;
    esac

    if [[ -z $command ]]; then
        if [[ $cur == -* ]]; then
            COMPREPLY=($(compgen -W '--port --trace --help -h --version' -- "$cur"))
        elif [[ $cur == /* ]]; then
            COMPREPLY=($(compgen -W '/S /B /C' -- "${cur^^}"))
        elif ((cword == 1)); then
            COMPREPLY=($(compgen -W 'upload download info diff ports' -- "$cur"))
        fi
        return
    fi

    local transfer='--port --baud --parity --bits --stop --trace --wait --quiet --help'
    local options
    case $command in
        upload) options="$transfer --force --model --serial --date --note" ;;
        download) options=$transfer ;;
        info) options='--json --help' ;;
        diff) options='--all --help' ;;
        ports) options='--help' ;;
        *) return ;;
    esac

    if [[ $command == upload || $command == download ]]; then
        case $prev in
            --baud)
                COMPREPLY=($(compgen -W '9600 4800 2400 1200 600' -- "$cur"))
                compopt -o nosort 2>/dev/null
                return
                ;;
            --parity)
                COMPREPLY=($(compgen -W 'none odd even' -- "$cur"))
                return
                ;;
            --bits)
                COMPREPLY=($(compgen -W '7 8' -- "$cur"))
                return
                ;;
            --stop)
                COMPREPLY=($(compgen -W '1 2' -- "$cur"))
                return
                ;;
            --wait | --model | --serial | --date | --note)
                # Free text: nothing to offer.
                return
                ;;
        esac
    fi
    [[ $split == true ]] && return

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
    elif [[ $command != ports ]]; then
        _filedir dmp
        # Before "--" a word that begins with "-" is read as an option, not as a file.
        local -a files=("${COMPREPLY[@]}")
        COMPREPLY=()
        for i in "${files[@]}"; do
            [[ $i == -* ]] || COMPREPLY+=("$i")
        done
    fi
} &&
    complete -F _kavella kavella
