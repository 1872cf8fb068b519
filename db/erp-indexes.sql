-- ERP database: the indexes vitrana expects. Without them a run that finds nothing to do still
-- reads every catalogue row to find the flagged ones, and each imported order or customer reads
-- whole customer and order tables to find its match.
-- Each statement below adds one index unless the column already begins one (under whatever
-- name), so the file may run again, and on a database that has some of them, without adding a
-- second index for a column. Runs on MySQL 5.7 and 8 and on MariaDB; needs the INDEX right on the
-- tables. vitrana itself never changes a table: `vitrana --status` names each of these columns
-- that lacks an index, with its CREATE INDEX statement.
--
-- Run inside the database, e.g.  mysql -h HOST -u USER -p DATABASE < db/erp-indexes.sql

-- marca.sincronizado: sync flag: every run looks for the rows to move by it.
SET @add = (SELECT IF(COUNT(*) = 0, 'CREATE INDEX marca_sincronizado ON marca (sincronizado)', 'DO 0') FROM information_schema.STATISTICS
  WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'marca' AND COLUMN_NAME = 'sincronizado' AND SEQ_IN_INDEX = 1);
PREPARE add_index FROM @add; EXECUTE add_index; DEALLOCATE PREPARE add_index;

-- unidade.sincronizado: sync flag: every run looks for the rows to move by it.
SET @add = (SELECT IF(COUNT(*) = 0, 'CREATE INDEX unidade_sincronizado ON unidade (sincronizado)', 'DO 0') FROM information_schema.STATISTICS
  WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'unidade' AND COLUMN_NAME = 'sincronizado' AND SEQ_IN_INDEX = 1);
PREPARE add_index FROM @add; EXECUTE add_index; DEALLOCATE PREPARE add_index;

-- grupo.sincronizado: sync flag: every run looks for the rows to move by it.
SET @add = (SELECT IF(COUNT(*) = 0, 'CREATE INDEX grupo_sincronizado ON grupo (sincronizado)', 'DO 0') FROM information_schema.STATISTICS
  WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'grupo' AND COLUMN_NAME = 'sincronizado' AND SEQ_IN_INDEX = 1);
PREPARE add_index FROM @add; EXECUTE add_index; DEALLOCATE PREPARE add_index;

-- subgrupo.sincronizado: sync flag: every run looks for the rows to move by it.
SET @add = (SELECT IF(COUNT(*) = 0, 'CREATE INDEX subgrupo_sincronizado ON subgrupo (sincronizado)', 'DO 0') FROM information_schema.STATISTICS
  WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'subgrupo' AND COLUMN_NAME = 'sincronizado' AND SEQ_IN_INDEX = 1);
PREPARE add_index FROM @add; EXECUTE add_index; DEALLOCATE PREPARE add_index;

-- produto.sincronizado: sync flag: every run looks for the rows to move by it.
SET @add = (SELECT IF(COUNT(*) = 0, 'CREATE INDEX produto_sincronizado ON produto (sincronizado)', 'DO 0') FROM information_schema.STATISTICS
  WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'produto' AND COLUMN_NAME = 'sincronizado' AND SEQ_IN_INDEX = 1);
PREPARE add_index FROM @add; EXECUTE add_index; DEALLOCATE PREPARE add_index;

-- items_tabela.sincronizado: sync flag: every run looks for the rows to move by it.
SET @add = (SELECT IF(COUNT(*) = 0, 'CREATE INDEX items_tabela_sincronizado ON items_tabela (sincronizado)', 'DO 0') FROM information_schema.STATISTICS
  WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'items_tabela' AND COLUMN_NAME = 'sincronizado' AND SEQ_IN_INDEX = 1);
PREPARE add_index FROM @add; EXECUTE add_index; DEALLOCATE PREPARE add_index;

-- pedido.sincronizado: sync flag of the status push; the ERP's own orders keep 0 there for ever, the second column passes them by.
SET @add = (SELECT IF(COUNT(*) = 0, 'CREATE INDEX pedido_sincronizado ON pedido (sincronizado, id_integracao)', 'DO 0') FROM information_schema.STATISTICS
  WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'pedido' AND COLUMN_NAME = 'sincronizado' AND SEQ_IN_INDEX = 1);
PREPARE add_index FROM @add; EXECUTE add_index; DEALLOCATE PREPARE add_index;

-- pedido.id_integracao: looked up for each imported row.
SET @add = (SELECT IF(COUNT(*) = 0, 'CREATE INDEX pedido_id_integracao ON pedido (id_integracao)', 'DO 0') FROM information_schema.STATISTICS
  WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'pedido' AND COLUMN_NAME = 'id_integracao' AND SEQ_IN_INDEX = 1);
PREPARE add_index FROM @add; EXECUTE add_index; DEALLOCATE PREPARE add_index;

-- cliente.id_internet: looked up for each imported row.
SET @add = (SELECT IF(COUNT(*) = 0, 'CREATE INDEX cliente_id_internet ON cliente (id_internet)', 'DO 0') FROM information_schema.STATISTICS
  WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'cliente' AND COLUMN_NAME = 'id_internet' AND SEQ_IN_INDEX = 1);
PREPARE add_index FROM @add; EXECUTE add_index; DEALLOCATE PREPARE add_index;

-- cliente.cpf: looked up for each imported row.
SET @add = (SELECT IF(COUNT(*) = 0, 'CREATE INDEX cliente_cpf ON cliente (cpf)', 'DO 0') FROM information_schema.STATISTICS
  WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'cliente' AND COLUMN_NAME = 'cpf' AND SEQ_IN_INDEX = 1);
PREPARE add_index FROM @add; EXECUTE add_index; DEALLOCATE PREPARE add_index;

-- cliente.email: looked up for each imported row.
SET @add = (SELECT IF(COUNT(*) = 0, 'CREATE INDEX cliente_email ON cliente (email)', 'DO 0') FROM information_schema.STATISTICS
  WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'cliente' AND COLUMN_NAME = 'email' AND SEQ_IN_INDEX = 1);
PREPARE add_index FROM @add; EXECUTE add_index; DEALLOCATE PREPARE add_index;

-- items_pedido.pedido: looked up for each imported row.
SET @add = (SELECT IF(COUNT(*) = 0, 'CREATE INDEX items_pedido_pedido ON items_pedido (pedido)', 'DO 0') FROM information_schema.STATISTICS
  WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'items_pedido' AND COLUMN_NAME = 'pedido' AND SEQ_IN_INDEX = 1);
PREPARE add_index FROM @add; EXECUTE add_index; DEALLOCATE PREPARE add_index;

-- parcelas_pedido.pedido: looked up for each imported row.
SET @add = (SELECT IF(COUNT(*) = 0, 'CREATE INDEX parcelas_pedido_pedido ON parcelas_pedido (pedido)', 'DO 0') FROM information_schema.STATISTICS
  WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'parcelas_pedido' AND COLUMN_NAME = 'pedido' AND SEQ_IN_INDEX = 1);
PREPARE add_index FROM @add; EXECUTE add_index; DEALLOCATE PREPARE add_index;

-- items_condicao.condicao: looked up for each imported row.
SET @add = (SELECT IF(COUNT(*) = 0, 'CREATE INDEX items_condicao_condicao ON items_condicao (condicao)', 'DO 0') FROM information_schema.STATISTICS
  WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'items_condicao' AND COLUMN_NAME = 'condicao' AND SEQ_IN_INDEX = 1);
PREPARE add_index FROM @add; EXECUTE add_index; DEALLOCATE PREPARE add_index;

-- est_items.produto: looked up for each product sent (its stock).
SET @add = (SELECT IF(COUNT(*) = 0, 'CREATE INDEX est_items_produto ON est_items (produto)', 'DO 0') FROM information_schema.STATISTICS
  WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'est_items' AND COLUMN_NAME = 'produto' AND SEQ_IN_INDEX = 1);
PREPARE add_index FROM @add; EXECUTE add_index; DEALLOCATE PREPARE add_index;

-- BAIRRO.NOME: looked up for each imported row.
SET @add = (SELECT IF(COUNT(*) = 0, 'CREATE INDEX bairro_nome ON BAIRRO (NOME)', 'DO 0') FROM information_schema.STATISTICS
  WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'BAIRRO' AND COLUMN_NAME = 'NOME' AND SEQ_IN_INDEX = 1);
PREPARE add_index FROM @add; EXECUTE add_index; DEALLOCATE PREPARE add_index;

-- CIDADE.NOME: looked up for each imported row.
SET @add = (SELECT IF(COUNT(*) = 0, 'CREATE INDEX cidade_nome ON CIDADE (NOME)', 'DO 0') FROM information_schema.STATISTICS
  WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'CIDADE' AND COLUMN_NAME = 'NOME' AND SEQ_IN_INDEX = 1);
PREPARE add_index FROM @add; EXECUTE add_index; DEALLOCATE PREPARE add_index;

-- PAIS.NOME: looked up for each imported row.
SET @add = (SELECT IF(COUNT(*) = 0, 'CREATE INDEX pais_nome ON PAIS (NOME)', 'DO 0') FROM information_schema.STATISTICS
  WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'PAIS' AND COLUMN_NAME = 'NOME' AND SEQ_IN_INDEX = 1);
PREPARE add_index FROM @add; EXECUTE add_index; DEALLOCATE PREPARE add_index;
