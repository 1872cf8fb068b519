# shellcheck shell=bash
# Demo databases on the throw-away server (scripts/lib/testserver.sh must be started first).
#
#   vitrana_demo_load                 creates vitrana_erp and vitrana_shop from db/ (with the
#                                     recommended indexes) and db/demo/
#   vitrana_demo_config FILE [K=V..]  writes a settings file for them (mode 600); extra KEY=VALUE
#                                     pairs replace or add keys

vitrana_demo_erp=vitrana_erp
vitrana_demo_shop=vitrana_shop

vitrana_demo_sql() {
    mariadb --defaults-file="$VITRANA_TEST_CLIENT_CNF" "$@"
}

vitrana_demo_load() {
    local root
    root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
    vitrana_demo_sql -e "CREATE DATABASE $vitrana_demo_erp CHARACTER SET latin1; CREATE DATABASE $vitrana_demo_shop CHARACTER SET utf8;"
    vitrana_demo_sql "$vitrana_demo_erp" <"$root/db/erp.sql"
    # The indexes the operator's guide asks for, as a new set-up has them.
    vitrana_demo_sql "$vitrana_demo_erp" <"$root/db/erp-indexes.sql"
    vitrana_demo_sql "$vitrana_demo_erp" <"$root/db/demo/erp-demo.sql"
    vitrana_demo_sql "$vitrana_demo_shop" <"$root/db/shop.sql"
    vitrana_demo_sql "$vitrana_demo_shop" <"$root/db/shop-indexes.sql"
    vitrana_demo_sql "$vitrana_demo_shop" <"$root/db/demo/shop-demo.sql"
}

vitrana_demo_config() {
    local file=$1
    shift
    local -a lines=(
        "HOST=$VITRANA_TEST_HOST" "BANCO=$vitrana_demo_shop" "PORTA=$VITRANA_TEST_PORT"
        "USUARIO=$VITRANA_TEST_USER" "SENHA=$VITRANA_TEST_PASSWORD"
        "HOST_I=$VITRANA_TEST_HOST" "BANCO_I=$vitrana_demo_erp" "PORTA_I=$VITRANA_TEST_PORT"
        "USUARIO_I=$VITRANA_TEST_USER" "SENHA_I=$VITRANA_TEST_PASSWORD"
        EMPRESA=1 USUARIO_IMPORTACAO=1 TABELA=1 TIPOMOVIMENTO=1 SETOR=1 LINGUAGEM=1
        SITUACAOFINALIZADO=5 SITUACAOENVIADO=3 SITUACAOENVIADOEXT=3 TEMPOECOMERCE=10000
        MONITORAECOMERCE=1 OPENCART=1 WORDPRESS=0
        # The demo shop's orders are there to be imported, history and all.
        PEDIDOS_DESDE=TUDO
    )
    local extra key i
    for extra in "$@"; do
        key=${extra%%=*}
        for i in "${!lines[@]}"; do
            [[ ${lines[$i]%%=*} == "$key" ]] && unset 'lines[i]'
        done
        lines+=("$extra")
    done
    (
        umask 077
        {
            echo "[VITRANA]"
            printf '%s\n' "${lines[@]}"
        } >"$file"
    )
    chmod 600 "$file"
}
