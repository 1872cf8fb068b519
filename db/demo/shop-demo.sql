-- Demo shop data: the shop of the demo ERP company with three registered
-- customers and one order each, none imported yet (sincronizado takes its
-- default 'N'). Product ids are the ERP product codes already in the shop's
-- catalogue. Load after db/shop.sql.
SET NAMES utf8mb4;

INSERT INTO oc_country (`country_id`, `name`, `iso_code_2`, `iso_code_3`, `address_format`, `postcode_required`, `status`) VALUES
(30, 'Brasil', 'BR', 'BRA', '', 1, 1);

-- Brazilian states. The import reads the state code (oc_zone.code).
INSERT INTO oc_zone (`zone_id`, `country_id`, `name`, `code`, `status`) VALUES
(440, 30, 'Acre', 'AC', 1),
(441, 30, 'Alagoas', 'AL', 1),
(442, 30, 'Amapá', 'AP', 1),
(443, 30, 'Amazonas', 'AM', 1),
(444, 30, 'Bahia', 'BA', 1),
(445, 30, 'Ceará', 'CE', 1),
(446, 30, 'Distrito Federal', 'DF', 1),
(447, 30, 'Espírito Santo', 'ES', 1),
(448, 30, 'Goiás', 'GO', 1),
(449, 30, 'Maranhão', 'MA', 1),
(450, 30, 'Mato Grosso', 'MT', 1),
(451, 30, 'Mato Grosso do Sul', 'MS', 1),
(452, 30, 'Minas Gerais', 'MG', 1),
(453, 30, 'Pará', 'PA', 1),
(454, 30, 'Paraíba', 'PB', 1),
(455, 30, 'Paraná', 'PR', 1),
(456, 30, 'Pernambuco', 'PE', 1),
(457, 30, 'Piauí', 'PI', 1),
(458, 30, 'Rio de Janeiro', 'RJ', 1),
(459, 30, 'Rio Grande do Norte', 'RN', 1),
(460, 30, 'Rio Grande do Sul', 'RS', 1),
(461, 30, 'Rondônia', 'RO', 1),
(462, 30, 'Roraima', 'RR', 1),
(463, 30, 'Santa Catarina', 'SC', 1),
(464, 30, 'São Paulo', 'SP', 1),
(465, 30, 'Sergipe', 'SE', 1),
(466, 30, 'Tocantins', 'TO', 1);

-- Custom fields of this shop: customer 3 = CPF, address 1 = número, 4 = complemento.
-- Demo accounts have no password (they cannot log in).
INSERT INTO oc_customer (`customer_id`, `customer_group_id`, `store_id`, `language_id`, `firstname`, `lastname`, `email`, `telephone`, `fax`, `password`, `salt`, `cart`, `wishlist`, `newsletter`, `address_id`, `custom_field`, `ip`, `status`, `safe`, `token`, `code`, `date_added`) VALUES
(1, 1, 0, 1, 'João Carlos', 'da Silva', 'joao.silva@example.com', '(16) 99123-4567', '', '', '', NULL, NULL, 1, 1, '{"3":"123.456.789-01"}', '203.0.113.17', 1, 0, '', '', '2024-05-02 19:47:10'),
(2, 1, 0, 1, 'Mariana', 'Costa Ferreira', 'mariana.ferreira@example.com', '016 3625-1870', '', '', '', NULL, NULL, 0, 3, '{"3":"234.567.890-12"}', '198.51.100.31', 1, 0, '', '', '2024-05-04 08:12:55'),
(3, 1, 0, 1, 'Ricardo', 'Almeida Santos', 'ricardo.santos@example.com', '(31) 3222-4455', '(31) 3222-4456', '', '', NULL, NULL, 1, 4, '{"3":"345.678.901-23"}', '192.0.2.102', 1, 0, '', '', '2024-05-05 21:03:18');

INSERT INTO oc_address (`address_id`, `customer_id`, `firstname`, `lastname`, `company`, `address_1`, `address_2`, `city`, `postcode`, `country_id`, `zone_id`, `custom_field`) VALUES
(1, 1, 'João Carlos', 'da Silva', '', 'Rua Duque de Caxias', 'Centro', 'Ribeirão Preto', '14015020', 30, 464, '{"1":"1250","4":"apto 2"}'),
(2, 1, 'João Carlos', 'da Silva', 'Contabilidade Silva', 'Avenida Presidente Vargas', 'Jardim América', 'Ribeirão Preto', '14020260', 30, 464, '{"1":"2001","4":"sala 304"}'),
(3, 2, 'Mariana', 'Costa Ferreira', '', 'Rua São Sebastião', 'Vila Tibério', 'Ribeirão Preto', '14085010', 30, 464, '{"1":"455","4":""}'),
(4, 3, 'Ricardo', 'Almeida Santos', '', 'Rua da Bahia', 'Lourdes', 'Belo Horizonte', '30160011', 30, 452, '{"1":"1148","4":"bloco B, apto 801"}');

-- Orders in language 1, not imported yet: one boleto, two card payments in instalments.
INSERT INTO oc_order (`order_id`, `invoice_no`, `invoice_prefix`, `store_id`, `store_name`, `store_url`, `customer_id`, `customer_group_id`, `firstname`, `lastname`, `email`, `telephone`, `fax`, `custom_field`, `payment_firstname`, `payment_lastname`, `payment_company`, `payment_address_1`, `payment_address_2`, `payment_city`, `payment_postcode`, `payment_country`, `payment_country_id`, `payment_zone`, `payment_zone_id`, `payment_address_format`, `payment_custom_field`, `payment_method`, `payment_code`, `shipping_firstname`, `shipping_lastname`, `shipping_company`, `shipping_address_1`, `shipping_address_2`, `shipping_city`, `shipping_postcode`, `shipping_country`, `shipping_country_id`, `shipping_zone`, `shipping_zone_id`, `shipping_address_format`, `shipping_custom_field`, `shipping_method`, `shipping_code`, `comment`, `total`, `order_status_id`, `affiliate_id`, `commission`, `marketing_id`, `tracking`, `language_id`, `currency_id`, `currency_code`, `currency_value`, `ip`, `forwarded_ip`, `user_agent`, `accept_language`, `date_added`, `date_modified`) VALUES
(1, 0, 'INV-2024-00', 0, 'Empório Boa Vista', 'https://emporioboavista.example/', 1, 1, 'João Carlos', 'da Silva', 'joao.silva@example.com', '(16) 99123-4567', '', '{"3":"123.456.789-01"}', 'João Carlos', 'da Silva', '', 'Rua Duque de Caxias', 'Centro', 'Ribeirão Preto', '14015020', 'Brasil', 30, 'São Paulo', 464, '', '{"1":"1250","4":"apto 2"}', 'Boleto Bancário', 'boleto', 'João Carlos', 'da Silva', '', 'Rua Duque de Caxias', 'Centro', 'Ribeirão Preto', '14015020', 'Brasil', 30, 'São Paulo', 464, '', '{"1":"1250","4":"apto 2"}', 'Sedex', 'correios.04014', '', 105.19, 1, 0, 0, 0, '', 1, 1, 'BRL', 1, '203.0.113.17', '', 'Mozilla/5.0 (X11 Linux x86_64 rv:125.0) Gecko/20100101 Firefox/125.0', 'pt-BR,pt', '2024-05-06 10:15:42', '2024-05-06 10:15:42'),
(2, 0, 'INV-2024-00', 0, 'Empório Boa Vista', 'https://emporioboavista.example/', 2, 1, 'Mariana', 'Costa Ferreira', 'mariana.ferreira@example.com', '016 3625-1870', '', '{"3":"234.567.890-12"}', 'Mariana', 'Costa Ferreira', '', 'Rua São Sebastião', 'Vila Tibério', 'Ribeirão Preto', '14085010', 'Brasil', 30, 'São Paulo', 464, '', '{"1":"455","4":""}', 'Cartão de Crédito', 'cartao', 'Mariana', 'Costa Ferreira', '', 'Rua São Sebastião', 'Vila Tibério', 'Ribeirão Preto', '14085010', 'Brasil', 30, 'São Paulo', 464, '', '{"1":"455","4":""}', 'PAC', 'correios.04510', '', 158.17, 2, 0, 0, 0, '', 1, 1, 'BRL', 1, '198.51.100.31', '', 'Mozilla/5.0 (X11 Linux x86_64 rv:125.0) Gecko/20100101 Firefox/125.0', 'pt-BR,pt', '2024-05-06 15:40:03', '2024-05-06 15:40:03'),
(3, 0, 'INV-2024-00', 0, 'Empório Boa Vista', 'https://emporioboavista.example/', 3, 1, 'Ricardo', 'Almeida Santos', 'ricardo.santos@example.com', '(31) 3222-4455', '(31) 3222-4456', '{"3":"345.678.901-23"}', 'Ricardo', 'Almeida Santos', '', 'Rua da Bahia', 'Lourdes', 'Belo Horizonte', '30160011', 'Brasil', 30, 'Minas Gerais', 452, '', '{"1":"1148","4":"bloco B, apto 801"}', 'Cartão de Crédito', 'cartao', 'Ricardo', 'Almeida Santos', '', 'Rua da Bahia', 'Lourdes', 'Belo Horizonte', '30160011', 'Brasil', 30, 'Minas Gerais', 452, '', '{"1":"1148","4":"bloco B, apto 801"}', 'Sedex', 'correios.04014', '', 104.94, 1, 0, 0, 0, '', 1, 1, 'BRL', 1, '192.0.2.102', '', 'Mozilla/5.0 (X11 Linux x86_64 rv:125.0) Gecko/20100101 Firefox/125.0', 'pt-BR,pt', '2024-05-07 09:05:27', '2024-05-07 09:05:27');

INSERT INTO oc_order_product (`order_product_id`, `order_id`, `product_id`, `name`, `model`, `quantity`, `price`, `total`, `tax`, `reward`) VALUES
(1, 1, 101, 'Café Torrado e Moído Tradicional 500 g', 'Linha Tradicional', 2, 18.9, 37.8, 0, 0),
(2, 1, 107, 'Goiabada Cascão 600 g', 'Linha Tradicional', 1, 14.9, 14.9, 0, 0),
(3, 1, 112, 'Arroz Agulhinha Tipo 1 5 kg', 'Linha Econômica', 1, 27.49, 27.49, 0, 0),
(4, 2, 102, 'Café em Grãos Gourmet 1 kg', 'Linha Gourmet', 1, 64.9, 64.9, 0, 0),
(5, 2, 119, 'Suco de Uva Integral 1,5 L', 'Linha Gourmet', 2, 22.9, 45.8, 0, 0),
(6, 2, 134, 'Creme Dental Menta 90 g', 'Linha Tradicional', 3, 4.99, 14.97, 0, 0),
(7, 3, 123, 'Água Mineral sem Gás 500 ml', 'Linha Tradicional', 12, 2.29, 27.48, 0, 0),
(8, 3, 127, 'Sabão em Pó Multiação 1,6 kg', 'Linha Tradicional', 1, 24.9, 24.9, 0, 0),
(9, 3, 130, 'Detergente Líquido Limão 500 ml', 'Linha Econômica', 4, 2.69, 10.76, 0, 0);

INSERT INTO oc_order_total (`order_total_id`, `order_id`, `code`, `title`, `value`, `sort_order`) VALUES
(1, 1, 'sub_total', 'Sub-Total', 80.19, 1),
(2, 1, 'shipping', 'Sedex', 25.0, 3),
(3, 1, 'total', 'Total', 105.19, 9),
(4, 2, 'sub_total', 'Sub-Total', 125.67, 1),
(5, 2, 'shipping', 'PAC', 32.5, 3),
(6, 2, 'total', 'Total', 158.17, 9),
(7, 3, 'sub_total', 'Sub-Total', 63.14, 1),
(8, 3, 'shipping', 'Sedex', 41.8, 3),
(9, 3, 'total', 'Total', 104.94, 9);

-- The payment method as the checkout records it in the order history (\n: new line).
INSERT INTO oc_order_history (`order_history_id`, `order_id`, `order_status_id`, `notify`, `comment`, `date_added`) VALUES
(1, 1, 1, 0, 'Forma de pagamento: Boleto Bancário', '2024-05-06 10:15:42'),
(2, 2, 1, 0, 'Forma de pagamento: Cartão de Crédito\nParcelado em 3x', '2024-05-06 15:40:03'),
(3, 2, 2, 1, 'Pagamento aprovado pela operadora.', '2024-05-06 15:40:03'),
(4, 3, 1, 0, 'Forma de pagamento: Cartão de Crédito\nParcelado em 2x', '2024-05-07 09:05:27');
