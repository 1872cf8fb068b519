// The command line: what the program was asked to do, with its options, and the usage text.
// Talks to no server.
#include "app/CommandLine.h"

#include "config/ConfigFile.h"

namespace vitrana {

using namespace Qt::StringLiterals;

// Walks the arguments from index 1, skipping the program name. Flag and value options set their
// field and continue; action arguments fall through to the shared action check at the end of the
// loop body; anything else fails at once. Options are checked against the final action only after
// the loop, so their position does not matter: both "--json --status" and "--status --json" are
// accepted.
CommandLine CommandLine::parse(const QStringList &arguments)
{
    CommandLine line;
    // Returns a copy of line marked Error with the message, so each failure point can return it
    // directly; fields parsed before the failure stay set in that copy.
    auto fail = [&line](const QString &message) {
        line.action = Action::Error;
        line.error = message;
        return line;
    };
    // Tracks whether any action was seen, since the Window default can't tell: "--sync --sync"
    // passes, "--sync --watch" fails.
    bool actionGiven = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &arg = arguments[i];
        // Only a placeholder: every branch that reaches the action check below replaces it, and
        // options leave by continue.
        Action action = Action::Window;
        if (arg == u"--sync")
            action = Action::Sync;
        else if (arg == u"--watch")
            action = Action::Watch;
        else if (arg == u"--dry-run")
            action = Action::DryRun;
        else if (arg == u"--status")
            action = Action::Status;
        else if (arg == u"--history")
            action = Action::History;
        else if (arg == u"--verify")
            action = Action::Verify;
        else if (arg == u"--disparar") {
            action = Action::Disparar;
            // An optional order number; anything else is the next argument.
            if (i + 1 < arguments.size() && !arguments[i + 1].startsWith(u'-')) {
                bool ok = false;
                const qint64 order = arguments[i + 1].toLongLong(&ok);
                // Text that isn't a whole number, such as "12x", and zero or negative values are
                // refused rather than taken as the next argument.
                if (!ok || order <= 0)
                    return fail(u"--disparar aceita um número de pedido da loja: %1"_s.arg(arguments[i + 1]));
                line.order = order;
                // Skips the consumed number so the loop doesn't read it as an option.
                ++i;
            }
        } else if (arg == u"--help" || arg == u"-h")
            action = Action::Help;
        else if (arg == u"--json") {
            line.json = true;
            continue;
        } else if (arg == u"--since") {
            // Checked before ++i so a trailing --since fails instead of reading past the end.
            if (i + 1 >= arguments.size())
                return fail(u"--since precisa de uma data (AAAA-MM-DD)"_s);
            // Only the strict ISO form parses; a month of 13 or another layout gives an invalid
            // date and fails.
            line.since = QDate::fromString(arguments[++i], Qt::ISODate);
            if (!line.since.isValid())
                return fail(u"--since precisa de uma data (AAAA-MM-DD): %1"_s.arg(arguments[i]));
            continue;
        } else if (arg == u"--verbose" || arg == u"-v") {
            line.verbose = true;
            continue;
        } else if (arg == u"--repair") {
            line.repair = true;
            continue;
        } else if (arg == u"--config") {
            if (i + 1 >= arguments.size())
                return fail(u"--config precisa do caminho de um arquivo"_s);
            // Takes the next argument whatever it looks like, even one starting with '-'.
            line.configPath = arguments[++i];
            continue;
        } else if (arg.startsWith(QLatin1String("--config="))) {
            // Drops the nine characters of "--config="; "--config=" alone leaves an empty path and
            // fails.
            line.configPath = arg.mid(9);
            if (line.configPath.isEmpty())
                return fail(u"--config precisa do caminho de um arquivo"_s);
            continue;
        } else {
            return fail(u"opção desconhecida: %1"_s.arg(arg));
        }
        // Help returns at once, before the duplicate-action check, so "--sync --help" gives Help
        // and later arguments, even unknown ones, are never read.
        if (action == Action::Help) {
            line.action = Action::Help;
            return line;
        }
        if (actionGiven && line.action != action)
            return fail(u"use só uma de --sync, --watch, --dry-run, --status, --history, --verify e --disparar"_s);
        line.action = action;
        actionGiven = true;
    }
    // With no action given the line stays Window, so --json, --since, --verbose or --repair alone
    // all fail here.
    if (line.json && line.action != Action::Status && line.action != Action::History && line.action != Action::Verify)
        return fail(u"--json só vale com --status, --history ou --verify"_s);
    if (line.since.isValid() && line.action != Action::History)
        return fail(u"--since só vale com --history"_s);
    if (line.verbose && line.action != Action::DryRun && line.action != Action::Verify)
        return fail(u"--verbose só vale com --dry-run ou --verify"_s);
    if (line.repair && line.action != Action::Verify)
        return fail(u"--repair só vale com --verify"_s);
    // The default path is filled in only after every check passes, so an Error line keeps whatever
    // path was parsed, or none.
    if (line.configPath.isEmpty())
        line.configPath = ConfigFile::defaultPath();
    return line;
}

QString CommandLine::usage()
{
    // Fixed help text; the default order 233 it names is the initial value of CommandLine::order.
    return u"Uso: vitrana [--sync | --watch | --dry-run [--verbose] | --status [--json]\n"
           "             | --history [--since AAAA-MM-DD] [--json] | --verify [--json] [--verbose] [--repair]\n"
           "             | --disparar [PEDIDO]] [--config ARQUIVO]\n"
           "\n"
           "Mantém uma loja virtual em dia com o ERP: envia o catálogo à loja, recebe clientes e\n"
           "pedidos novos e devolve à loja as situações de pedidos finalizados ou enviados.\n"
           "\n"
           "Sem opção abre a janela.\n"
           "\n"
           "  --sync          faz uma sincronização, como o botão \"Sincronizar\", mostra cada mensagem\n"
           "                  numa linha e termina: 0 quando a sincronização não teve erro, 1 quando\n"
           "                  teve, 2 para linha de comando ou arquivo de configurações inutilizável,\n"
           "                  130 quando interrompida (SIGINT, SIGTERM)\n"
           "  --watch         sincroniza uma vez ao iniciar e depois a cada TEMPOECOMERCE ms, sem\n"
           "                  janela (para um servidor); SIGINT ou SIGTERM terminam entre duas linhas.\n"
           "                  Quando a saída de erros não é um terminal, cada linha vai para ela com o\n"
           "                  prefixo de prioridade do syslog\n"
           "  --dry-run       faz uma sincronização que não grava nada em nenhum dos dois bancos e\n"
           "                  mostra o que incluiria e alteraria, por tabela e nas primeiras linhas\n"
           "                  (todas com --verbose); termina como --sync\n"
           "  --status        mostra o que espera nos dois lados e como foi a última sincronização,\n"
           "                  sem gravar nada (em JSON com --json); termina com 0 quando os dois bancos\n"
           "                  respondem, 1 quando uma contagem não pôde ser lida, 2 quando um banco\n"
           "                  não responde ou o arquivo de configurações é inutilizável\n"
           "  --history       lista as sincronizações do histórico local, as mais novas primeiro (a\n"
           "                  partir do dia dado com --since AAAA-MM-DD; em JSON com --json)\n"
           "  --verify        compara os dois lados sem gravar nada: por tipo, as linhas iguais e as\n"
           "                  que diferem, as primeiras com chaves e colunas (todas com --verbose), e\n"
           "                  as linhas da loja cujo código do ERP sumiu (nunca apagadas); em JSON com\n"
           "                  --json. Termina com 0 quando iguais, 1 quando algo difere, 2 quando um\n"
           "                  banco não responde\n"
           "  --repair        com --verify: marca com \"N\" os indicadores de sincronização exatamente\n"
           "                  das linhas que diferem, para que a próxima sincronização as reenvie;\n"
           "                  termina com 3 sem marcar nada quando outra sincronização está em andamento\n"
           "  --disparar [PEDIDO]\n"
           "                  muda NA LOJA VIVA, pela interface REST do WooCommerce, a situação do\n"
           "                  pedido PEDIDO (padrão 233) para \"processing\" e mostra a situação que a\n"
           "                  loja devolveu\n"
           "  --config ARQUIVO  o arquivo de configurações (padrão: MONITOR.INI ao lado do programa)\n"
           "  -h, --help      mostra este texto\n"
           "\n"
           "Chaves de configuração, códigos de saída, arquivos, serviço e exemplos: man vitrana\n"_s;
}

} // namespace vitrana
