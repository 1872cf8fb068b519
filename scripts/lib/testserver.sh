# shellcheck shell=bash
# Throw-away MariaDB server for tests and the demo.
#
#   source scripts/lib/testserver.sh
#   vitrana_db_start
#   trap vitrana_db_stop EXIT
#
# vitrana_db_start creates a fresh data directory under a new temporary
# directory, starts mariadbd on 127.0.0.1 at a free TCP port and creates a
# login user with a random password. It exports:
#   VITRANA_TEST_HOST, VITRANA_TEST_PORT, VITRANA_TEST_USER,
#   VITRANA_TEST_PASSWORD, VITRANA_TEST_SOCKET
#   VITRANA_TEST_CLIENT_CNF   option file for the mariadb client tools
# The server speaks TLS with a certificate for 127.0.0.1 and localhost from a throw-away
# authority made here with openssl; it listens on VITRANA_TEST_TLS_OTHER_HOST too, a loopback
# address its certificate does not name. For the TLS tests:
#   VITRANA_TEST_TLS_CA        the authority's certificate
#   VITRANA_TEST_TLS_OTHER_CA  the certificate of another authority, which signed nothing here
#   VITRANA_TEST_TLS_USER      a login (same password) that the server takes over TLS only
#   VITRANA_TEST_TLS_OTHER_HOST
# vitrana_db_stop shuts the server down and removes the temporary directory;
# calling it more than once, or after a failed start, is harmless.
#
# The server never reads the system's option files and writes nothing outside
# its temporary directory, so the machine's own MariaDB service is left alone.
#
# Tunables: VITRANA_DB_START_TIMEOUT (seconds, default 60),
#           VITRANA_DB_STOP_TIMEOUT (seconds, default 30).

_vitrana_db_dir=""
_vitrana_db_pid=""

_vitrana_db_log() {
    printf 'testserver: %s\n' "$*" >&2
}

# mariadbd lives in /usr/sbin, which is not on an ordinary user's PATH.
_vitrana_db_find() {
    local name=$1 dir
    if command -v "$name" >/dev/null 2>&1; then
        command -v "$name"
        return 0
    fi
    for dir in /usr/sbin /usr/local/sbin /usr/bin /usr/local/bin; do
        if [[ -x "$dir/$name" ]]; then
            printf '%s\n' "$dir/$name"
            return 0
        fi
    done
    return 1
}

# A port nobody listens on right now. Another process may still take it
# before mariadbd binds; vitrana_db_start then retries with another one.
_vitrana_db_pick_port() {
    local port tries=0
    while ((tries < 50)); do
        tries=$((tries + 1))
        port=$((20000 + (RANDOM * 32768 + RANDOM) % 40000))
        if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
            printf '%s\n' "$port"
            return 0
        fi
    done
    return 1
}

_vitrana_db_error_tail() {
    local log="$_vitrana_db_dir/mariadbd.err"
    if [[ -s "$log" ]]; then
        _vitrana_db_log "last lines of the server's error log:"
        tail -n 25 "$log" >&2
    fi
}

_vitrana_db_alive() {
    [[ -n "$_vitrana_db_pid" ]] && kill -0 "$_vitrana_db_pid" 2>/dev/null
}

# Waits until the server accepts our login, the process dies or time runs out.
# Returns 0 when ready, 1 when the process died, 2 on time-out.
_vitrana_db_wait_ready() {
    local client=$1 deadline=$((SECONDS + ${VITRANA_DB_START_TIMEOUT:-60}))
    while ((SECONDS < deadline)); do
        if ! _vitrana_db_alive; then
            return 1
        fi
        if "$client" --defaults-file="$VITRANA_TEST_CLIENT_CNF" --connect-timeout=2 \
            -e 'select 1' >/dev/null 2>&1; then
            return 0
        fi
        sleep 0.3
    done
    return 2
}

# A throw-away authority, a server certificate it signs for 127.0.0.1 and localhost, and a
# second authority that signs nothing, all in directory $1.
_vitrana_db_make_certificates() {
    local dir=$1 name
    mkdir -p "$dir"
    for name in ca other-ca; do
        openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=vitrana test $name" \
            -keyout "$dir/$name-key.pem" -out "$dir/$name.pem" || return 1
    done
    openssl req -newkey rsa:2048 -nodes -subj "/CN=127.0.0.1" \
        -keyout "$dir/server-key.pem" -out "$dir/server.csr" || return 1
    printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\n' >"$dir/server.ext"
    openssl x509 -req -in "$dir/server.csr" -CA "$dir/ca.pem" -CAkey "$dir/ca-key.pem" \
        -CAcreateserial -days 2 -extfile "$dir/server.ext" -out "$dir/server.pem" || return 1
}

vitrana_db_start() {
    if [[ -n "$_vitrana_db_dir" ]]; then
        _vitrana_db_log "server already started in $_vitrana_db_dir"
        return 1
    fi

    local mariadbd install_db client
    mariadbd=$(_vitrana_db_find mariadbd) || {
        _vitrana_db_log "mariadbd not found (install mariadb-server, e.g. with scripts/deps)"
        return 1
    }
    install_db=$(_vitrana_db_find mariadb-install-db) || {
        _vitrana_db_log "mariadb-install-db not found (install mariadb-server)"
        return 1
    }
    client=$(_vitrana_db_find mariadb) || {
        _vitrana_db_log "mariadb client not found (install mariadb-client)"
        return 1
    }

    _vitrana_db_dir=$(mktemp -d "${TMPDIR:-/tmp}/vitrana-db.XXXXXX") || return 1
    chmod 700 "$_vitrana_db_dir"
    local dir=$_vitrana_db_dir
    mkdir -p "$dir/data" "$dir/tmp"

    # mariadbd refuses to run as root unless told to.
    local -a user_opt=()
    if ((EUID == 0)); then
        user_opt=(--user=root)
    fi

    # Small redo log and buffer pool: the data sets are tiny and start-up is faster.
    local -a common=(
        --datadir="$dir/data"
        --tmpdir="$dir/tmp"
        --innodb-log-file-size=16M
        --innodb-buffer-pool-size=64M
    )

    if ! "$install_db" --no-defaults "${user_opt[@]}" --skip-test-db \
        --auth-root-authentication-method=socket "${common[@]}" \
        >"$dir/install.log" 2>&1 </dev/null; then
        _vitrana_db_log "mariadb-install-db failed:"
        tail -n 25 "$dir/install.log" >&2
        vitrana_db_stop
        return 1
    fi

    local password
    password=$(od -An -tx1 -N16 /dev/urandom | tr -d ' \n')

    if ! _vitrana_db_make_certificates "$dir/tls" >"$dir/tls.log" 2>&1; then
        _vitrana_db_log "openssl could not make the test certificates:"
        tail -n 25 "$dir/tls.log" >&2
        vitrana_db_stop
        return 1
    fi
    export VITRANA_TEST_TLS_CA="$dir/tls/ca.pem"
    export VITRANA_TEST_TLS_OTHER_CA="$dir/tls/other-ca.pem"
    export VITRANA_TEST_TLS_USER=vitrana_tls
    export VITRANA_TEST_TLS_OTHER_HOST=127.0.0.2

    export VITRANA_TEST_HOST=127.0.0.1
    export VITRANA_TEST_USER=vitrana
    export VITRANA_TEST_PASSWORD=$password
    export VITRANA_TEST_SOCKET="$dir/mariadbd.sock"
    export VITRANA_TEST_CLIENT_CNF="$dir/client.cnf"

    # The login is created by the server itself at start-up, which works the same
    # whether we run as root or not (no socket authentication involved).
    (
        umask 077
        cat >"$dir/init.sql" <<EOF
CREATE USER '$VITRANA_TEST_USER'@'127.0.0.1' IDENTIFIED BY '$password';
GRANT ALL PRIVILEGES ON *.* TO '$VITRANA_TEST_USER'@'127.0.0.1' WITH GRANT OPTION;
CREATE USER '$VITRANA_TEST_USER'@'localhost' IDENTIFIED BY '$password';
GRANT ALL PRIVILEGES ON *.* TO '$VITRANA_TEST_USER'@'localhost' WITH GRANT OPTION;
CREATE USER '$VITRANA_TEST_TLS_USER'@'127.0.0.1' IDENTIFIED BY '$password' REQUIRE SSL;
GRANT ALL PRIVILEGES ON *.* TO '$VITRANA_TEST_TLS_USER'@'127.0.0.1';
EOF
    )

    local port status
    for _ in 1 2 3 4 5; do
        port=$(_vitrana_db_pick_port) || {
            _vitrana_db_log "no free TCP port found"
            vitrana_db_stop
            return 1
        }
        export VITRANA_TEST_PORT=$port
        (
            umask 077
            cat >"$VITRANA_TEST_CLIENT_CNF" <<EOF
[client]
host=$VITRANA_TEST_HOST
port=$port
user=$VITRANA_TEST_USER
password=$password
protocol=TCP
default-character-set=utf8mb4
EOF
        )

        : >"$dir/mariadbd.err"
        "$mariadbd" --no-defaults "${user_opt[@]}" "${common[@]}" \
            --socket="$VITRANA_TEST_SOCKET" \
            --pid-file="$dir/mariadbd.pid" \
            --log-error="$dir/mariadbd.err" \
            --init-file="$dir/init.sql" \
            --port="$port" \
            --bind-address="127.0.0.1,$VITRANA_TEST_TLS_OTHER_HOST" \
            --ssl-ca="$dir/tls/ca.pem" \
            --ssl-cert="$dir/tls/server.pem" \
            --ssl-key="$dir/tls/server-key.pem" \
            --skip-name-resolve \
            --skip-log-bin \
            --character-set-server=utf8mb4 \
            --collation-server=utf8mb4_general_ci \
            </dev/null >>"$dir/mariadbd.out" 2>&1 &
        _vitrana_db_pid=$!

        status=0
        _vitrana_db_wait_ready "$client" || status=$?
        if ((status == 0)); then
            rm -f "$dir/init.sql"
            _vitrana_db_log "MariaDB ready on $VITRANA_TEST_HOST:$VITRANA_TEST_PORT (pid $_vitrana_db_pid)"
            return 0
        fi
        if ((status == 1)) && grep -qiE 'address already in use|bind on tcp/ip port' "$dir/mariadbd.err"; then
            _vitrana_db_log "port $port was taken, trying another one"
            wait "$_vitrana_db_pid" 2>/dev/null || true # it exited; callers may run under set -e
            _vitrana_db_pid=""
            continue
        fi
        if ((status == 1)); then
            _vitrana_db_log "mariadbd exited during start-up"
        else
            _vitrana_db_log "mariadbd did not answer within ${VITRANA_DB_START_TIMEOUT:-60} s"
        fi
        _vitrana_db_error_tail
        vitrana_db_stop
        return 1
    done

    _vitrana_db_log "could not bind mariadbd to a free port"
    _vitrana_db_error_tail
    vitrana_db_stop
    return 1
}

vitrana_db_stop() {
    if [[ -n "$_vitrana_db_pid" ]]; then
        if _vitrana_db_alive; then
            # A clean shutdown through the server; SIGTERM (also a clean shutdown
            # for mariadbd) when it does not take our login, e.g. during start-up.
            local admin shut=0
            if admin=$(_vitrana_db_find mariadb-admin) && [[ -f "${VITRANA_TEST_CLIENT_CNF:-}" ]] \
                && "$admin" --defaults-file="$VITRANA_TEST_CLIENT_CNF" --connect-timeout=5 \
                    shutdown >/dev/null 2>&1; then
                shut=1
            fi
            if ((shut == 0)); then
                kill -TERM "$_vitrana_db_pid" 2>/dev/null || true
            fi
            local deadline=$((SECONDS + ${VITRANA_DB_STOP_TIMEOUT:-30}))
            while _vitrana_db_alive && ((SECONDS < deadline)); do
                sleep 0.2
            done
            if _vitrana_db_alive; then
                _vitrana_db_log "mariadbd (pid $_vitrana_db_pid) did not stop, killing it"
                kill -KILL "$_vitrana_db_pid" 2>/dev/null || true
            fi
        fi
        wait "$_vitrana_db_pid" 2>/dev/null || true
        _vitrana_db_pid=""
    fi
    if [[ -n "$_vitrana_db_dir" ]]; then
        rm -rf -- "$_vitrana_db_dir"
        _vitrana_db_dir=""
    fi
    unset VITRANA_TEST_HOST VITRANA_TEST_PORT VITRANA_TEST_USER \
        VITRANA_TEST_PASSWORD VITRANA_TEST_SOCKET VITRANA_TEST_CLIENT_CNF \
        VITRANA_TEST_TLS_CA VITRANA_TEST_TLS_OTHER_CA VITRANA_TEST_TLS_USER VITRANA_TEST_TLS_OTHER_HOST
    return 0
}
