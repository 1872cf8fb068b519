-- Shop database: the indexes vitrana expects beside the shop's own. Without them every run reads
-- every customer and order to find the new ones, and each imported order reads the whole order
-- history for its payment line.
-- Each statement below adds one index unless the column already begins one (under whatever
-- name), so the file may run again, and on a database that has some of them, without adding a
-- second index for a column. Runs on MySQL 5.7 and 8 and on MariaDB; needs the INDEX right on the
-- tables. vitrana itself never changes a table: `vitrana --status` names each of these columns
-- that lacks an index, with its CREATE INDEX statement.
--
-- Run inside the database, e.g.  mysql -h HOST -u USER -p DATABASE < db/shop-indexes.sql

-- oc_customer.sincronizado: sync flag: every run looks for the rows to move by it.
SET @add = (SELECT IF(COUNT(*) = 0, 'CREATE INDEX oc_customer_sincronizado ON oc_customer (sincronizado)', 'DO 0') FROM information_schema.STATISTICS
  WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'oc_customer' AND COLUMN_NAME = 'sincronizado' AND SEQ_IN_INDEX = 1);
PREPARE add_index FROM @add; EXECUTE add_index; DEALLOCATE PREPARE add_index;

-- oc_order.sincronizado: sync flag: every run looks for the rows to move by it, from PEDIDOS_DESDE on;
-- the orders placed before it stay "N" for good, and date_added, second, passes them by. An index
-- that begins with both serves; one of this name on the flag alone (an older copy of this file)
-- gets the second column.
SET @add = (SELECT IF(COUNT(*) > 0, 'DO 0',
    IF((SELECT COUNT(*) FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'oc_order'
          AND INDEX_NAME = 'oc_order_sincronizado') > 0,
       'ALTER TABLE oc_order DROP INDEX oc_order_sincronizado, ADD INDEX oc_order_sincronizado (sincronizado, date_added)',
       'CREATE INDEX oc_order_sincronizado ON oc_order (sincronizado, date_added)')) FROM information_schema.STATISTICS
  WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'oc_order' AND COLUMN_NAME = 'sincronizado' AND SEQ_IN_INDEX = 1
    AND INDEX_NAME IN (SELECT INDEX_NAME FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE()
                         AND TABLE_NAME = 'oc_order' AND COLUMN_NAME = 'date_added' AND SEQ_IN_INDEX = 2));
PREPARE add_index FROM @add; EXECUTE add_index; DEALLOCATE PREPARE add_index;

-- oc_address.customer_id: looked up for each imported row.
SET @add = (SELECT IF(COUNT(*) = 0, 'CREATE INDEX oc_address_customer_id ON oc_address (customer_id)', 'DO 0') FROM information_schema.STATISTICS
  WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'oc_address' AND COLUMN_NAME = 'customer_id' AND SEQ_IN_INDEX = 1);
PREPARE add_index FROM @add; EXECUTE add_index; DEALLOCATE PREPARE add_index;

-- oc_order_product.order_id: looked up for each imported row.
SET @add = (SELECT IF(COUNT(*) = 0, 'CREATE INDEX oc_order_product_order_id ON oc_order_product (order_id)', 'DO 0') FROM information_schema.STATISTICS
  WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'oc_order_product' AND COLUMN_NAME = 'order_id' AND SEQ_IN_INDEX = 1);
PREPARE add_index FROM @add; EXECUTE add_index; DEALLOCATE PREPARE add_index;

-- oc_order_total.order_id: looked up for each imported row.
SET @add = (SELECT IF(COUNT(*) = 0, 'CREATE INDEX oc_order_total_order_id ON oc_order_total (order_id)', 'DO 0') FROM information_schema.STATISTICS
  WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'oc_order_total' AND COLUMN_NAME = 'order_id' AND SEQ_IN_INDEX = 1);
PREPARE add_index FROM @add; EXECUTE add_index; DEALLOCATE PREPARE add_index;

-- oc_order_history.order_id: looked up for each imported row.
SET @add = (SELECT IF(COUNT(*) = 0, 'CREATE INDEX oc_order_history_order_id ON oc_order_history (order_id)', 'DO 0') FROM information_schema.STATISTICS
  WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'oc_order_history' AND COLUMN_NAME = 'order_id' AND SEQ_IN_INDEX = 1);
PREPARE add_index FROM @add; EXECUTE add_index; DEALLOCATE PREPARE add_index;
