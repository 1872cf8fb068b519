-- Shop database: the columns vitrana adds to a shop that already runs (a stock OpenCart 3 shop
-- with its own catalogue, customers and orders). db/shop.sql has them already, for an empty
-- database; this file brings a live shop to the same columns:
--   - the ERP codes of the rows vitrana uploads (marca, unidade, grupo, subgrupo, produto) and the
--     ERP customer of a shop customer (cliente): NULL-able and left empty (NULL), which marks every
--     row the shop already holds as the shop's own, not one vitrana wrote;
--   - the import flags (sincronizado of oc_customer and oc_order), 'N' by default.
-- The rows already there get NULL codes and 'N' flags. Where the orders start and which of them
-- are imported is the settings' business (PEDIDOS_DESDE, SITUACOES_IGNORADAS), not this file's.
-- Each statement below adds its column only when the table lacks it, so the file may run again,
-- and on a shop that has some of them. Runs on MySQL 5.7 and 8 and on MariaDB; needs the ALTER
-- right on the tables. Each column added rebuilds its table, and a MyISAM table (a stock shop's)
-- takes no writes until that is done: apply it at a quiet hour, after a backup. vitrana itself
-- never changes a table: its connection test and `vitrana --status` name each column missing.
--
-- Run inside the database, e.g.  mysql -h HOST -u USER -p DATABASE < db/shop-columns.sql

-- oc_manufacturer.marca: the ERP brand written there.
SET @add = (SELECT IF(COUNT(*) = 0, 'ALTER TABLE oc_manufacturer ADD COLUMN marca int(11) DEFAULT NULL', 'DO 0') FROM information_schema.COLUMNS
  WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'oc_manufacturer' AND COLUMN_NAME = 'marca');
PREPARE add_column FROM @add; EXECUTE add_column; DEALLOCATE PREPARE add_column;

-- oc_weight_class_description.unidade: the ERP unit written there.
SET @add = (SELECT IF(COUNT(*) = 0, 'ALTER TABLE oc_weight_class_description ADD COLUMN unidade int(11) DEFAULT NULL', 'DO 0') FROM information_schema.COLUMNS
  WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'oc_weight_class_description' AND COLUMN_NAME = 'unidade');
PREPARE add_column FROM @add; EXECUTE add_column; DEALLOCATE PREPARE add_column;

-- oc_category_description.grupo: the ERP group written there.
SET @add = (SELECT IF(COUNT(*) = 0, 'ALTER TABLE oc_category_description ADD COLUMN grupo int(11) DEFAULT NULL', 'DO 0') FROM information_schema.COLUMNS
  WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'oc_category_description' AND COLUMN_NAME = 'grupo');
PREPARE add_column FROM @add; EXECUTE add_column; DEALLOCATE PREPARE add_column;

-- oc_category_description.subgrupo: the ERP subgroup written there (OpenCart mode).
SET @add = (SELECT IF(COUNT(*) = 0, 'ALTER TABLE oc_category_description ADD COLUMN subgrupo int(11) DEFAULT NULL', 'DO 0') FROM information_schema.COLUMNS
  WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'oc_category_description' AND COLUMN_NAME = 'subgrupo');
PREPARE add_column FROM @add; EXECUTE add_column; DEALLOCATE PREPARE add_column;

-- oc_attribute.subgrupo: the ERP subgroup written there (WordPress mode).
SET @add = (SELECT IF(COUNT(*) = 0, 'ALTER TABLE oc_attribute ADD COLUMN subgrupo int(11) DEFAULT NULL', 'DO 0') FROM information_schema.COLUMNS
  WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'oc_attribute' AND COLUMN_NAME = 'subgrupo');
PREPARE add_column FROM @add; EXECUTE add_column; DEALLOCATE PREPARE add_column;

-- oc_product.produto: the ERP product written there.
SET @add = (SELECT IF(COUNT(*) = 0, 'ALTER TABLE oc_product ADD COLUMN produto int(11) DEFAULT NULL', 'DO 0') FROM information_schema.COLUMNS
  WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'oc_product' AND COLUMN_NAME = 'produto');
PREPARE add_column FROM @add; EXECUTE add_column; DEALLOCATE PREPARE add_column;

-- oc_product_description.produto: the ERP product whose description this is.
SET @add = (SELECT IF(COUNT(*) = 0, 'ALTER TABLE oc_product_description ADD COLUMN produto int(11) DEFAULT NULL', 'DO 0') FROM information_schema.COLUMNS
  WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'oc_product_description' AND COLUMN_NAME = 'produto');
PREPARE add_column FROM @add; EXECUTE add_column; DEALLOCATE PREPARE add_column;

-- oc_customer.cliente: the ERP customer the shop customer became.
SET @add = (SELECT IF(COUNT(*) = 0, 'ALTER TABLE oc_customer ADD COLUMN cliente int(11) DEFAULT NULL', 'DO 0') FROM information_schema.COLUMNS
  WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'oc_customer' AND COLUMN_NAME = 'cliente');
PREPARE add_column FROM @add; EXECUTE add_column; DEALLOCATE PREPARE add_column;

-- oc_customer.sincronizado: import flag; the shop never fills it, so new customers get 'N'.
SET @add = (SELECT IF(COUNT(*) = 0, 'ALTER TABLE oc_customer ADD COLUMN sincronizado char(1) DEFAULT ''N''', 'DO 0') FROM information_schema.COLUMNS
  WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'oc_customer' AND COLUMN_NAME = 'sincronizado');
PREPARE add_column FROM @add; EXECUTE add_column; DEALLOCATE PREPARE add_column;

-- oc_order.sincronizado: import flag; the shop never fills it, so new orders get 'N'.
SET @add = (SELECT IF(COUNT(*) = 0, 'ALTER TABLE oc_order ADD COLUMN sincronizado char(1) DEFAULT ''N''', 'DO 0') FROM information_schema.COLUMNS
  WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'oc_order' AND COLUMN_NAME = 'sincronizado');
PREPARE add_column FROM @add; EXECUTE add_column; DEALLOCATE PREPARE add_column;
