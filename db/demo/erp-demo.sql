-- Demo ERP data: one company (empresa 1) in Ribeirão Preto, SP, selling
-- groceries, drinks and cleaning products. Catalogue rows are all flagged 'N'
-- (not yet sent to the shop). Load after db/erp.sql.
SET NAMES utf8mb4;

-- Company parameters. Payment forms: 1 dinheiro, 2 boleto, 3 cartão, 4 depósito,
-- 5 duplicata. Default payment plan 2 (30 dias), sales history 1.
INSERT INTO parametros (codigo, empresa, fantasia, cidade, uf, site, tabelapadrao, dinheiro, boleto, cartao_avista, deposito, duplicata, condicao, historico_venda) VALUES
(1, 1, 'EMPÓRIO BOA VISTA', 'Ribeirão Preto', 'SP', 'emporioboavista.example', 1, 1, 2, 3, 4, 5, 2, 1);

INSERT INTO parametros_producao (empresa, naocontrolacomanda, lancaprodutoindividual, databaseatendimento, modelo_sabor, modelo_borda, modelo_tamanho, modelo_adicional, utilizaqrcode, utilizapagamentoapp, tipoatendimento) VALUES
(1, 0, 0, '2024-05-06', 0, 0, 0, 0, 'N', 'N', 1);

INSERT INTO modelo (codigo, descricao) VALUES
(1, 'Linha Tradicional'),
(2, 'Linha Gourmet'),
(3, 'Linha Econômica');

INSERT INTO marca (codigo, descricao, empresa, produtofranquia, sincronizado) VALUES
(1, 'FAZENDA SANTA LUZIA', 1, 0, 'N'),
(2, 'DOCES DA VOVÓ', 1, 0, 'N'),
(3, 'ÁGUA SERRANA', 1, 0, 'N'),
(4, 'BRILHO & CIA', 1, 0, 'N');

INSERT INTO unidade (codigo, descricao, mascara, casas, utilizabalanca, sincronizado) VALUES
(1, 'UNIDADE', ',0', 0, 'N', 'N'),
(2, 'QUILOGRAMA', ',0.000', 3, 'S', 'N'),
(3, 'CAIXA', ',0', 0, 'N', 'N');

INSERT INTO grupo (codigo, descricao, geracomissao, empresa, percentual, id, sincronizado) VALUES
(1, 'MERCEARIA', 'S', 1, 1.5, NULL, 'N'),
(2, 'BEBIDAS', 'S', 1, 2, NULL, 'N'),
(3, 'LIMPEZA E HIGIENE', 'N', 1, 0, NULL, 'N');

INSERT INTO subgrupo (codigo, grupo, descricao, empresa, detalhes, ordenacao, id, sincronizado) VALUES
(1, 1, 'CAFÉS E CHÁS', 1, NULL, 1, NULL, 'N'),
(2, 1, 'BISCOITOS E DOCES', 1, NULL, 2, NULL, 'N'),
(3, 1, 'MASSAS E GRÃOS', 1, NULL, 3, NULL, 'N'),
(4, 2, 'SUCOS E NÉCTARES', 1, NULL, 1, NULL, 'N'),
(5, 2, 'ÁGUAS', 1, NULL, 2, NULL, 'N'),
(6, 3, 'LAVANDERIA', 1, NULL, 1, NULL, 'N'),
(7, 3, 'COZINHA', 1, NULL, 2, NULL, 'N'),
(8, 3, 'HIGIENE PESSOAL', 1, NULL, 3, NULL, 'N');

-- Products 101 to 136. mostrarnainternet 'N' keeps a product out of the shop
-- (105, 111, 117, 118, 126, 136). Some have no descricao, so the shop
-- description falls back to observacao or to the name.
INSERT INTO produto (codigo, data, nome, descricao, observacao, ativo, marca, grupo, subgrupo, modelo, unidade, tipo, cod_fabrica, cod_barra, cod_gtin_ean, peso_bruto, peso_liq, altura, largura, comprimento, qtde_minima_ecomerce, mostrarnainternet, empresa, class_fiscal, origem_mercadoria, situa_tribut, custo, margemlucro, sincronizado) VALUES
(101, '2023-03-14', 'Café Torrado e Moído Tradicional 500 g', 'Café 100% arábica do Sul de Minas, torra média, moagem fina para coador de papel ou pano.', NULL, 'S', 1, 1, 1, 1, 1, 0, 'FSL-001', '7896541007072', '7896541007072', 0.52, 0.494, 18, 9, 6, 0, 'S', 1, '0901.21.00', '0', '060', 11.72, 61.3, 'N'),
(102, '2023-06-02', 'Café em Grãos Gourmet 1 kg', 'Grãos selecionados de altitude, torra clara, notas de chocolate e caramelo.', NULL, 'S', 1, 1, 1, 2, 1, 0, 'FSL-002', '7896541007140', '7896541007140', 1.03, 0.978, 25, 12, 8, 0, 'S', 1, '0901.21.00', '0', '060', 40.24, 61.3, 'N'),
(103, '2023-09-18', 'Café Solúvel Extraforte 200 g', NULL, 'Embalagem em vidro com tampa de rosca.', 'S', 1, 1, 1, 1, 1, 0, 'FSL-003', '7896541007218', '7896541007218', 0.31, 0.294, 14, 9, 9, 0, 'S', 1, '2101.11.10', '0', '060', 13.33, 61.3, 'N'),
(104, '2024-01-22', 'Chá de Camomila 15 Sachês', '', NULL, 'S', 1, 1, 1, 3, 1, 0, 'FSL-004', '7896541007287', '7896541007287', 0.05, 0.048, 7, 12, 6, 0, 'S', 1, '0902.10.00', '0', '060', 4.02, 61.3, 'N'),
(105, '2024-04-08', 'Chá Mate Tostado Natural 250 g', 'Erva-mate tostada para infusão quente ou gelada.', NULL, 'S', 1, 1, 1, 3, 1, 0, 'FSL-005', '7896541007355', '7896541007355', 0.27, 0.257, 20, 10, 5, 0, 'N', 1, '0903.00.90', '0', '060', 6.14, 61.3, 'N'),
(106, '2023-03-14', 'Biscoito Amanteigado de Coco 300 g', 'Receita caseira com coco ralado e manteiga.', NULL, 'S', 2, 1, 2, 1, 1, 0, 'DVV-006', '7898213007427', '7898213007427', 0.33, 0.314, 5, 20, 8, 0, 'S', 1, '1905.31.00', '0', '060', 5.45, 61.3, 'N'),
(107, '2023-06-02', 'Goiabada Cascão 600 g', 'Goiabada cascão cozida em tacho de cobre, como em Minas Gerais.', NULL, 'S', 2, 1, 2, 1, 1, 0, 'DVV-007', '7898213007496', '7898213007496', 0.62, 0.589, 4, 15, 15, 0, 'S', 1, '2007.99.90', '0', '060', 9.24, 61.3, 'N'),
(108, '2023-09-18', 'Doce de Leite Pastoso 400 g', '', 'Produto artesanal. Contém lactose.', 'S', 2, 1, 2, 1, 1, 0, 'DVV-008', '7898213007564', '7898213007564', 0.45, 0.427, 10, 9, 9, 0, 'S', 1, '1901.90.20', '0', '060', 7.75, 61.3, 'N'),
(109, '2024-01-22', 'Pé-de-Moleque Artesanal 200 g', 'Amendoim torrado e rapadura.', NULL, 'S', 2, 1, 2, 2, 1, 0, 'DVV-009', '7898213007632', '7898213007632', 0.21, 0.199, 3, 15, 10, 0, 'S', 1, '1704.90.90', '0', '060', 5.83, 61.3, 'N'),
(110, '2024-04-08', 'Paçoca de Amendoim Caixa com 50 Unidades', '', NULL, 'S', 2, 1, 2, 3, 3, 0, 'DVV-010', '7898213007700', '7898213007700', 1.05, 0.997, 8, 25, 18, 1, 'S', 1, '1704.90.90', '0', '060', 17.3, 61.3, 'N'),
(111, '2023-03-14', 'Biscoito de Polvilho Salgado 100 g', NULL, NULL, 'S', 2, 1, 2, 3, 1, 0, 'DVV-011', '7898213007779', '7898213007779', 0.11, 0.104, 25, 12, 6, 0, 'N', 1, '1905.90.90', '0', '060', 3.22, 61.3, 'N'),
(112, '2023-06-02', 'Arroz Agulhinha Tipo 1 5 kg', 'Arroz longo fino, grãos soltinhos.', NULL, 'S', 1, 1, 3, 3, 1, 0, 'FSL-012', '7896541007843', '7896541007843', 5.02, 4.769, 30, 20, 8, 0, 'S', 1, '1006.30.21', '0', '060', 17.04, 61.3, 'N'),
(113, '2023-09-18', 'Feijão Carioca Tipo 1 1 kg', 'Safra nova, cozimento rápido.', NULL, 'S', 1, 1, 3, 3, 1, 0, 'FSL-013', '7896541007911', '7896541007911', 1.01, 0.959, 22, 13, 5, 0, 'S', 1, '0713.33.19', '0', '060', 5.57, 61.3, 'N'),
(114, '2024-01-22', 'Feijão Preto 1 kg', '', NULL, 'S', 1, 1, 3, 3, 1, 0, 'FSL-014', '7896541007980', '7896541007980', 1.01, 0.959, 22, 13, 5, 0, 'S', 1, '0713.33.29', '0', '060', 5.88, 61.3, 'N'),
(115, '2024-04-08', 'Macarrão Espaguete de Sêmola 500 g', 'Massa de sêmola de trigo durum, cozimento em 9 minutos.', NULL, 'S', 1, 1, 3, 1, 1, 0, 'FSL-015', '7896541008055', '7896541008055', 0.51, 0.484, 30, 8, 3, 0, 'S', 1, '1902.19.00', '0', '060', 3.59, 61.3, 'N'),
(116, '2023-03-14', 'Farinha de Mandioca Torrada 1 kg', '', NULL, 'S', 1, 1, 3, 1, 1, 0, 'FSL-016', '7896541008123', '7896541008123', 1.01, 0.959, 22, 13, 6, 0, 'S', 1, '1106.20.00', '0', '060', 4.53, 61.3, 'N'),
(117, '2023-06-02', 'Fubá Mimoso 1 kg', NULL, 'Produto fora de linha.', 'N', 1, 1, 3, 3, 1, 0, 'FSL-017', '7896541008192', '7896541008192', 1.01, 0.959, 22, 13, 6, 0, 'N', 1, '1102.20.00', '0', '060', 2.85, 61.3, 'N'),
(118, '2023-09-18', 'Amendoim Cru a Granel', 'Vendido por quilo no balcão.', NULL, 'S', 1, 1, 3, 1, 2, 0, 'FSL-018', '7896541008260', '7896541008260', 1.0, 0.95, 0, 0, 0, 0, 'N', 1, '1202.42.00', '0', '060', 12.34, 61.3, 'N'),
(119, '2024-01-22', 'Suco de Uva Integral 1,5 L', 'Suco 100% uva, sem adição de açúcar nem conservantes.', NULL, 'S', 3, 2, 4, 2, 1, 0, 'ASR-019', '7897105008337', '7897105008337', 1.65, 1.567, 30, 9, 9, 0, 'S', 1, '2009.69.00', '0', '060', 14.2, 61.3, 'N'),
(120, '2024-04-08', 'Néctar de Maracujá 1 L', '', NULL, 'S', 3, 2, 4, 1, 1, 0, 'ASR-020', '7897105008405', '7897105008405', 1.05, 0.997, 20, 7, 7, 0, 'S', 1, '2009.89.90', '0', '060', 4.95, 61.3, 'N'),
(121, '2023-03-14', 'Suco de Laranja Integral 900 ml', NULL, 'Manter refrigerado após aberto.', 'S', 3, 2, 4, 2, 1, 0, 'ASR-021', '7897105008474', '7897105008474', 0.95, 0.902, 22, 7, 7, 0, 'S', 1, '2009.12.00', '0', '060', 7.12, 61.3, 'N'),
(122, '2023-06-02', 'Água de Coco Natural 1 L', '', NULL, 'S', 3, 2, 4, 1, 1, 0, 'ASR-022', '7897105008542', '7897105008542', 1.05, 0.997, 20, 7, 7, 0, 'S', 1, '2009.89.90', '0', '060', 6.19, 61.3, 'N'),
(123, '2023-09-18', 'Água Mineral sem Gás 500 ml', 'Água mineral natural da Serra da Mantiqueira.', NULL, 'S', 3, 2, 5, 1, 1, 0, 'ASR-023', '7897105008610', '7897105008610', 0.52, 0.494, 21, 6, 6, 6, 'S', 1, '2201.10.00', '0', '060', 1.42, 61.3, 'N'),
(124, '2024-01-22', 'Água Mineral com Gás 500 ml', '', NULL, 'S', 3, 2, 5, 1, 1, 0, 'ASR-024', '7897105008689', '7897105008689', 0.52, 0.494, 21, 6, 6, 6, 'S', 1, '2201.10.00', '0', '060', 1.73, 61.3, 'N'),
(125, '2024-04-08', 'Água Mineral 1,5 L Caixa com 6', NULL, NULL, 'S', 3, 2, 5, 3, 3, 0, 'ASR-025', '7897105008757', '7897105008757', 9.3, 8.835, 32, 24, 16, 1, 'S', 1, '2201.10.00', '0', '060', 9.86, 61.3, 'N'),
(126, '2023-03-14', 'Água Tônica Zero Açúcar 350 ml', '', NULL, 'S', 3, 2, 5, 1, 1, 0, 'ASR-026', '7897105008825', '7897105008825', 0.37, 0.351, 12, 6, 6, 0, 'N', 1, '2202.10.00', '0', '060', 2.78, 61.3, 'N'),
(127, '2023-06-02', 'Sabão em Pó Multiação 1,6 kg', 'Limpeza profunda com perfume de lavanda.', NULL, 'S', 4, 3, 6, 1, 1, 0, 'BRC-027', '7893350008894', '7893350008894', 1.65, 1.567, 25, 18, 7, 0, 'S', 1, '3402.20.00', '0', '060', 15.44, 61.3, 'N'),
(128, '2023-09-18', 'Amaciante Concentrado Brisa 1 L', '', NULL, 'S', 4, 3, 6, 1, 1, 0, 'BRC-028', '7893350008962', '7893350008962', 1.08, 1.026, 24, 10, 6, 0, 'S', 1, '3809.91.90', '0', '060', 10.48, 61.3, 'N'),
(129, '2024-01-22', 'Alvejante sem Cloro 1 L', NULL, NULL, 'S', 4, 3, 6, 3, 1, 0, 'BRC-029', '7893350009037', '7893350009037', 1.08, 1.026, 24, 10, 6, 0, 'S', 1, '3402.20.00', '0', '060', 7.38, 61.3, 'N'),
(130, '2024-04-08', 'Detergente Líquido Limão 500 ml', 'Detergente neutro, biodegradável.', NULL, 'S', 4, 3, 7, 3, 1, 0, 'BRC-030', '7893350009105', '7893350009105', 0.53, 0.503, 20, 7, 5, 0, 'S', 1, '3402.20.00', '0', '060', 1.67, 61.3, 'N'),
(131, '2023-03-14', 'Esponja Dupla Face Pacote com 4', NULL, NULL, 'S', 4, 3, 7, 3, 1, 0, 'BRC-031', '7893350009174', '7893350009174', 0.06, 0.057, 11, 8, 8, 0, 'S', 1, '3924.90.00', '0', '060', 4.28, 61.3, 'N'),
(132, '2023-06-02', 'Desengordurante Multiuso 500 ml', '', NULL, 'S', 4, 3, 7, 1, 1, 0, 'BRC-032', '7893350009242', '7893350009242', 0.55, 0.522, 23, 9, 5, 0, 'S', 1, '3402.20.00', '0', '060', 6.07, 61.3, 'N'),
(133, '2023-09-18', 'Sabonete de Glicerina Erva-Doce 90 g', NULL, NULL, 'S', 4, 3, 8, 1, 1, 0, 'BRC-033', '7893350009310', '7893350009310', 0.1, 0.095, 3, 9, 6, 0, 'S', 1, '3401.11.90', '0', '060', 2.16, 61.3, 'N'),
(134, '2024-01-22', 'Creme Dental Menta 90 g', 'Proteção anticáries com flúor.', NULL, 'S', 4, 3, 8, 1, 1, 0, 'BRC-034', '7893350009389', '7893350009389', 0.12, 0.114, 4, 19, 4, 0, 'S', 1, '3306.10.00', '0', '060', 3.09, 61.3, 'N'),
(135, '2024-04-08', 'Papel Higiênico Folha Dupla 12 Rolos', NULL, NULL, 'S', 4, 3, 8, 3, 1, 0, 'BRC-035', '7893350009457', '7893350009457', 1.2, 1.14, 40, 20, 20, 0, 'S', 1, '4818.10.00', '0', '060', 12.34, 61.3, 'N'),
(136, '2023-03-14', 'Algodão Hidrófilo 50 g', '', NULL, 'S', 4, 3, 8, 3, 1, 0, 'BRC-036', '7893350009525', '7893350009525', 0.06, 0.057, 10, 8, 8, 0, 'N', 1, '5601.21.90', '0', '060', 2.6, 61.3, 'N');

-- Price table 1 (varejo) for every product, table 2 (atacado) for a few.
INSERT INTO items_tabela (produto, tabela, valor, sincronizado) VALUES
(101, 1, 18.90, 'N'),
(102, 1, 64.90, 'N'),
(103, 1, 21.50, 'N'),
(104, 1, 6.49, 'N'),
(105, 1, 9.90, 'N'),
(106, 1, 8.79, 'N'),
(107, 1, 14.90, 'N'),
(108, 1, 12.50, 'N'),
(109, 1, 9.40, 'N'),
(110, 1, 27.90, 'N'),
(111, 1, 5.20, 'N'),
(112, 1, 27.49, 'N'),
(113, 1, 8.99, 'N'),
(114, 1, 9.49, 'N'),
(115, 1, 5.79, 'N'),
(116, 1, 7.30, 'N'),
(117, 1, 4.60, 'N'),
(118, 1, 19.90, 'N'),
(119, 1, 22.90, 'N'),
(120, 1, 7.99, 'N'),
(121, 1, 11.49, 'N'),
(122, 1, 9.99, 'N'),
(123, 1, 2.29, 'N'),
(124, 1, 2.79, 'N'),
(125, 1, 15.90, 'N'),
(126, 1, 4.49, 'N'),
(127, 1, 24.90, 'N'),
(128, 1, 16.90, 'N'),
(129, 1, 11.90, 'N'),
(130, 1, 2.69, 'N'),
(131, 1, 6.90, 'N'),
(132, 1, 9.79, 'N'),
(133, 1, 3.49, 'N'),
(134, 1, 4.99, 'N'),
(135, 1, 19.90, 'N'),
(136, 1, 4.20, 'N'),
(101, 2, 16.63, 'N'),
(110, 2, 24.55, 'N'),
(112, 2, 24.19, 'N'),
(123, 2, 2.02, 'N'),
(125, 2, 13.99, 'N'),
(127, 2, 21.91, 'N'),
(135, 2, 17.51, 'N');

-- Stock movements (entries and sales). 109 and 124 have none, 122 is sold out,
-- 133 is oversold.
INSERT INTO est_items (produto, quantidade) VALUES
(101, 77),
(102, 30),
(102, -15),
(103, 43),
(104, 56),
(105, 69),
(105, -16),
(106, 82),
(107, 35),
(108, 48),
(108, -17),
(110, 12),
(111, 27),
(111, -18),
(112, 40),
(113, 53),
(114, 66),
(114, -19),
(115, 79),
(116, 32),
(117, 45),
(117, -20),
(118, 45.5),
(119, 71),
(120, 24),
(120, -1),
(121, 37),
(122, 50),
(122, -50),
(123, 63),
(123, -2),
(125, 30),
(126, 42),
(126, -3),
(127, 55),
(128, 68),
(129, 81),
(129, -4),
(130, 34),
(131, 47),
(132, 60),
(132, -5),
(133, 73),
(133, -77),
(134, 26),
(135, 39),
(135, -6),
(136, 52);

-- Payment plans: à vista has no instalment lines. Plan 5 is inactive.
INSERT INTO condicao (codigo, descricao, empresa, ativo) VALUES
(1, 'À VISTA', 1, 'S'),
(2, '30 DIAS', 1, 'S'),
(3, '30/60 DIAS', 1, 'S'),
(4, '30/60/90 DIAS', 1, 'S'),
(5, '15/30 DIAS', 1, 'N');

INSERT INTO items_condicao (condicao, ordem, periodo) VALUES
(2, 1, 30),
(3, 1, 30),
(3, 2, 30),
(4, 1, 30),
(4, 2, 30),
(4, 3, 30),
(5, 1, 15),
(5, 2, 15);

-- Reference tables hold folded names (upper case, no accents). Country codes are IBGE's.
INSERT INTO PAIS (codigo, NOME) VALUES
(639, 'ARGENTINA'),
(1058, 'BRASIL'),
(5860, 'PARAGUAI'),
(6076, 'PORTUGAL'),
(8451, 'URUGUAI');

INSERT INTO CIDADE (codigo, NOME, UF, empresa) VALUES
(1, 'RIBEIRAO PRETO', 'SP', 1),
(2, 'SAO PAULO', 'SP', 1),
(3, 'CAMPINAS', 'SP', 1),
(4, 'SERTAOZINHO', 'SP', 1),
(5, 'FRANCA', 'SP', 1);

INSERT INTO BAIRRO (codigo, NOME, empresa) VALUES
(1, 'CENTRO', 1),
(2, 'JARDIM PAULISTA', 1),
(3, 'VILA TIBERIO', 1),
(4, 'JARDIM IRAJA', 1),
(5, 'CAMPOS ELISEOS', 1);

-- Customers already in the ERP. Mariana also has a shop account (same CPF), so
-- her import updates this row. The supplier shares no document with anybody.
INSERT INTO cliente (codigo, empresa, data, razao, fantasia, ativo, opcao, tipo, cpf, endereco, numero, complemento, cep, bairro, cidade, pais, fone1, email, criador, usuario, consum_final, origem_clie, simples, importado) VALUES
(1, 1, '2023-01-02', 'CONSUMIDOR FINAL', 'CONSUMIDOR FINAL', 'S', 'CLIENTE', 1, '000.000.000-00', 'RUA GENERAL OSORIO', '100', '', '14010-000', 1, 1, 1058, '(16) 3610-0000', '', 1, 1, 'S', 1, '0', 'N'),
(2, 1, '2023-08-17', 'MARIANA COSTA FERREIRA', 'MARIANA COSTA FERREIRA', 'S', 'CLIENTE', 1, '234.567.890-12', 'RUA SAO SEBASTIAO', '455', '', '14085-010', 3, 1, 1058, '(16) 3625-1870', 'mariana.ferreira@example.com', 1, 1, 'S', 1, '0', 'N'),
(3, 1, '2023-02-10', 'DISTRIBUIDORA PAULISTA DE ALIMENTOS LTDA', 'DISTRIBUIDORA PAULISTA', 'S', 'FORNECEDOR', 2, '12.345.678/0001-90', 'AVENIDA PRESIDENTE KENNEDY', '3500', 'GALPAO 4', '14096-350', 2, 1, 1058, '(16) 3919-4400', 'compras@example.com', 1, 1, 'N', 1, '1', 'N');
