-- ERP database: the tables vitrana reads and writes, with the columns it knows.
-- Run inside an existing, empty database (no CREATE DATABASE / USE here).
--
-- Real ERP databases of this kind are latin1 and partly MyISAM: the tables keep
-- that mix so tests see the same behaviour. The tables that the customer and
-- order imports write together are InnoDB so that they can share a transaction.
-- Catalogue sync flags are 'N' (to send) / 'S' (sent). The ERP application
-- sets 'N' when it creates or changes a row, hence the defaults.

-- Company parameters. The parameters query joins both tables on empresa and
-- names every other column without a table, so apart from codigo and empresa
-- each column name exists in only one of the two tables. parametros_producao
-- holds the service and production settings (orders, flavours, app).
CREATE TABLE parametros (
  codigo int NOT NULL AUTO_INCREMENT,
  empresa int DEFAULT NULL,
  fantasia varchar(50) DEFAULT NULL,
  cidade varchar(50) DEFAULT NULL,
  uf varchar(2) DEFAULT NULL,
  site varchar(50) DEFAULT NULL,
  tabelapadrao int DEFAULT NULL,
  dinheiro int DEFAULT NULL,
  boleto int DEFAULT NULL,
  cartao_avista int DEFAULT NULL,
  deposito int DEFAULT NULL,
  duplicata int DEFAULT NULL,
  condicao int DEFAULT NULL,
  historico_venda int DEFAULT NULL,
  PRIMARY KEY (codigo),
  UNIQUE KEY parametros_empresa (empresa)
) ENGINE=MyISAM DEFAULT CHARSET=latin1;

CREATE TABLE parametros_producao (
  empresa int NOT NULL,
  naocontrolacomanda smallint DEFAULT NULL,
  lancaprodutoindividual smallint DEFAULT NULL,
  databaseatendimento date DEFAULT NULL,
  modelo_sabor int DEFAULT NULL,
  modelo_borda int DEFAULT NULL,
  modelo_tamanho int DEFAULT NULL,
  modelo_adicional int DEFAULT NULL,
  utilizaqrcode char(1) DEFAULT NULL,
  utilizapagamentoapp char(1) DEFAULT NULL,
  tipoatendimento int DEFAULT NULL,
  PRIMARY KEY (empresa)
) ENGINE=MyISAM DEFAULT CHARSET=latin1;

-- Catalogue.
CREATE TABLE marca (
  codigo int NOT NULL AUTO_INCREMENT,
  descricao varchar(50) DEFAULT NULL,
  empresa int DEFAULT NULL,
  produtofranquia smallint DEFAULT NULL,
  sincronizado char(1) DEFAULT 'N',
  PRIMARY KEY (codigo)
) ENGINE=MyISAM DEFAULT CHARSET=latin1;

CREATE TABLE unidade (
  codigo int NOT NULL AUTO_INCREMENT,
  descricao varchar(30) DEFAULT NULL,
  mascara varchar(50) DEFAULT NULL,
  casas int DEFAULT NULL,
  utilizabalanca char(1) DEFAULT 'N',
  sincronizado char(1) DEFAULT 'N',
  PRIMARY KEY (codigo)
) ENGINE=MyISAM DEFAULT CHARSET=latin1;

CREATE TABLE grupo (
  codigo int NOT NULL AUTO_INCREMENT,
  descricao varchar(50) DEFAULT NULL,
  geracomissao char(1) DEFAULT 'N',
  empresa int DEFAULT NULL,
  percentual double DEFAULT NULL,
  id int DEFAULT NULL,
  sincronizado char(1) DEFAULT 'N',
  PRIMARY KEY (codigo)
) ENGINE=MyISAM DEFAULT CHARSET=latin1;

CREATE TABLE subgrupo (
  codigo int NOT NULL AUTO_INCREMENT,
  grupo int NOT NULL,
  descricao varchar(50) DEFAULT NULL,
  empresa int DEFAULT NULL,
  detalhes blob,
  ordenacao int DEFAULT NULL,
  id int DEFAULT NULL,
  sincronizado char(1) DEFAULT 'N',
  PRIMARY KEY (codigo),
  KEY subgrupo_grupo (grupo)
) ENGINE=MyISAM DEFAULT CHARSET=latin1;

CREATE TABLE modelo (
  codigo int NOT NULL AUTO_INCREMENT,
  descricao varchar(100) DEFAULT NULL,
  PRIMARY KEY (codigo)
) ENGINE=MyISAM DEFAULT CHARSET=latin1;

-- The product query reads every column of produto, so all of them are here.
CREATE TABLE produto (
  codigo int NOT NULL AUTO_INCREMENT,
  data date DEFAULT NULL,
  nome varchar(250) DEFAULT NULL,
  fornecedor int DEFAULT NULL,
  ativo char(1) DEFAULT 'S',
  marca int DEFAULT NULL,
  imagem varchar(100) DEFAULT NULL,
  subgrupo int DEFAULT NULL,
  grupo int DEFAULT NULL,
  cod_fabrica varchar(30) DEFAULT NULL,
  modelo int DEFAULT NULL,
  cod_fornece varchar(30) DEFAULT NULL,
  cod_mercosul varchar(30) DEFAULT NULL,
  cod_barra varchar(50) DEFAULT NULL,
  quantidade int DEFAULT NULL,
  unidade int DEFAULT NULL,
  tipo int DEFAULT NULL,
  peso_bruto double DEFAULT NULL,
  peso_liq double DEFAULT NULL,
  observacao text,
  centro_custo int DEFAULT NULL,
  utilizarcomposto char(1) DEFAULT NULL,
  conta int DEFAULT NULL,
  natur_saida int DEFAULT NULL,
  natur_entrada int unsigned DEFAULT NULL,
  situa_tribut varchar(30) DEFAULT NULL,
  class_fiscal varchar(30) DEFAULT NULL,
  icms double DEFAULT NULL,
  base_icm double DEFAULT NULL,
  ipi double DEFAULT NULL,
  base_ipi double DEFAULT NULL,
  iss double DEFAULT NULL,
  retencao_pis double DEFAULT NULL,
  retencao_cofins double DEFAULT NULL,
  retencao_csll double DEFAULT NULL,
  retencao_irrf double DEFAULT NULL,
  lote_producao int DEFAULT NULL,
  ponto_producao double DEFAULT NULL,
  ponto_pedido double DEFAULT NULL,
  prazo_producao int DEFAULT NULL,
  lote_compra int DEFAULT NULL,
  prazo_entrega int DEFAULT NULL,
  est_maximo double DEFAULT NULL,
  est_min double DEFAULT NULL,
  estimado int unsigned DEFAULT NULL,
  custo double DEFAULT NULL,
  validade int DEFAULT NULL,
  controle_movim char(1) DEFAULT NULL,
  preco_fornec char(1) DEFAULT NULL,
  custo1 double DEFAULT NULL,
  refe_custo1 date DEFAULT NULL,
  custo2 double DEFAULT NULL,
  refe_custo2 date DEFAULT NULL,
  custo3 double DEFAULT NULL,
  refe_custo3 date DEFAULT NULL,
  custo4 double DEFAULT NULL,
  refe_custo4 date DEFAULT NULL,
  troca int DEFAULT NULL,
  servico char(1) DEFAULT NULL,
  controlaentrega char(1) DEFAULT NULL,
  origem_mercadoria varchar(30) DEFAULT NULL,
  base_subst double DEFAULT NULL,
  empresa int DEFAULT NULL,
  produzido char(1) DEFAULT NULL,
  margemlucro double DEFAULT NULL,
  pis double DEFAULT NULL,
  cofins double DEFAULT NULL,
  grupofiscal int DEFAULT NULL,
  situa_tribut_ipi varchar(20) DEFAULT NULL,
  situa_tribut_pis varchar(20) DEFAULT NULL,
  situa_tribut_cofins varchar(20) DEFAULT NULL,
  tipoitemspeed int DEFAULT NULL,
  genero int DEFAULT NULL,
  tipocreditopiscofins int DEFAULT NULL,
  servicosped int DEFAULT NULL,
  descricao varchar(250) DEFAULT NULL,
  anp int DEFAULT NULL,
  codif int DEFAULT NULL,
  atividadenfs int DEFAULT NULL,
  image blob,
  produto int DEFAULT NULL,
  dadosadicionais blob,
  imprimeetiqueta char(1) DEFAULT NULL,
  mostrarnainternet char(1) DEFAULT 'N',
  unidade_controle int DEFAULT NULL,
  medidaminima double DEFAULT NULL,
  cenq int DEFAULT NULL,
  controlasabor char(1) DEFAULT NULL,
  produtobonus int DEFAULT NULL,
  baixacomposicao char(1) DEFAULT NULL,
  custo_atual double DEFAULT NULL,
  custo_medio double DEFAULT NULL,
  qtde_atacado double DEFAULT NULL,
  ordenacao_internet varchar(5) DEFAULT NULL,
  vendaemdolar char(1) DEFAULT NULL,
  tabela_cest int DEFAULT NULL,
  enviaobsnota char(1) DEFAULT NULL,
  descanp varchar(50) DEFAULT NULL,
  produto_fabrica int DEFAULT NULL,
  perc_glp double DEFAULT NULL,
  perc_nat_nacional double DEFAULT NULL,
  perc_nat_importado double DEFAULT NULL,
  valor_partida double DEFAULT NULL,
  custo5 double DEFAULT NULL,
  cod_gtin_ean varchar(45) DEFAULT NULL,
  qtde_minima double DEFAULT NULL,
  supervisor char(1) DEFAULT NULL,
  mostrarnoapp char(1) DEFAULT NULL,
  sincronizado char(1) DEFAULT 'N',
  controla_serie char(1) DEFAULT NULL,
  altura double DEFAULT NULL,
  largura double DEFAULT NULL,
  comprimento double DEFAULT NULL,
  multiplo int DEFAULT NULL,
  km int DEFAULT NULL,
  horas double DEFAULT NULL,
  qtde_minima_ecomerce double DEFAULT NULL,
  PRIMARY KEY (codigo),
  KEY produto_sincronizado (sincronizado)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Prices: one row per product and price table.
CREATE TABLE items_tabela (
  produto int NOT NULL,
  tabela int NOT NULL,
  valor decimal(15,4) DEFAULT NULL,
  sincronizado char(1) DEFAULT 'N',
  PRIMARY KEY (produto, tabela)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Stock movements: a product's stock is the sum of its quantities.
CREATE TABLE est_items (
  produto int DEFAULT NULL,
  quantidade decimal(15,4) DEFAULT NULL,
  KEY est_items_produto (produto)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Reference tables, upper-case names as the ERP has them. Names are stored
-- folded (upper case, no accents). Widths match the shop's address columns so
-- any shop value fits.
CREATE TABLE PAIS (
  codigo int NOT NULL AUTO_INCREMENT,
  NOME varchar(128) DEFAULT NULL,
  PRIMARY KEY (codigo),
  KEY pais_nome (NOME)
) ENGINE=MyISAM DEFAULT CHARSET=latin1;

CREATE TABLE CIDADE (
  codigo int NOT NULL AUTO_INCREMENT,
  NOME varchar(128) DEFAULT NULL,
  UF varchar(32) DEFAULT NULL,
  empresa int DEFAULT NULL,
  PRIMARY KEY (codigo),
  KEY cidade_nome (NOME)
) ENGINE=MyISAM DEFAULT CHARSET=latin1;

CREATE TABLE BAIRRO (
  codigo int NOT NULL AUTO_INCREMENT,
  NOME varchar(128) DEFAULT NULL,
  empresa int DEFAULT NULL,
  PRIMARY KEY (codigo),
  KEY bairro_nome (NOME)
) ENGINE=MyISAM DEFAULT CHARSET=latin1;

-- Customers (and other partners, told apart by opcao).
CREATE TABLE cliente (
  codigo int NOT NULL AUTO_INCREMENT,
  empresa int DEFAULT NULL,
  data date DEFAULT NULL,
  id_internet int DEFAULT NULL,
  razao varchar(150) DEFAULT NULL,
  fantasia varchar(150) DEFAULT NULL,
  ativo char(1) DEFAULT 'S',
  opcao varchar(20) DEFAULT NULL,
  tipo int DEFAULT NULL,
  nascimento varchar(30) DEFAULT NULL,
  cpf varchar(30) DEFAULT NULL,
  endereco varchar(128) DEFAULT NULL,
  numero varchar(60) DEFAULT NULL,
  complemento varchar(128) DEFAULT NULL,
  cep varchar(10) DEFAULT NULL,
  bairro int DEFAULT NULL,
  cidade int DEFAULT NULL,
  pais int DEFAULT NULL,
  endereco_e varchar(128) DEFAULT NULL,
  numero_e varchar(60) DEFAULT NULL,
  complemento_e varchar(128) DEFAULT NULL,
  cep_e varchar(10) DEFAULT NULL,
  bairro_e int DEFAULT NULL,
  cidade_e int DEFAULT NULL,
  fone1 varchar(20) DEFAULT NULL,
  fone2 varchar(20) DEFAULT NULL,
  fax varchar(20) DEFAULT NULL,
  email varchar(100) DEFAULT NULL,
  observacao text,
  criador int DEFAULT NULL,
  usuario int DEFAULT NULL,
  consum_final char(1) DEFAULT NULL,
  origem_clie int DEFAULT NULL,
  simples varchar(1) DEFAULT NULL,
  importado char(1) DEFAULT 'N',
  PRIMARY KEY (codigo),
  KEY cliente_cpf (cpf),
  KEY cliente_id_internet (id_internet)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Sales orders with their instalments and items.
CREATE TABLE pedido (
  codigo int NOT NULL AUTO_INCREMENT,
  empresa int DEFAULT NULL,
  data date DEFAULT NULL,
  hora time DEFAULT NULL,
  cliente int DEFAULT NULL,
  usuario int DEFAULT NULL,
  realizado int DEFAULT NULL,
  setor int DEFAULT NULL,
  tipomovimento int DEFAULT NULL,
  historico int DEFAULT NULL,
  contacontabil int DEFAULT NULL,
  tabela_preco int DEFAULT NULL,
  forma_pagto int DEFAULT NULL,
  condicao int DEFAULT NULL,
  status char(1) DEFAULT 'A',
  situacao_pedido int DEFAULT NULL,
  nota int DEFAULT NULL,
  impresso char(1) DEFAULT 'N',
  total_produto decimal(15,4) DEFAULT NULL,
  subtotal decimal(15,4) DEFAULT NULL,
  total decimal(15,4) DEFAULT NULL,
  frete decimal(15,4) DEFAULT NULL,
  soma decimal(15,4) DEFAULT NULL,
  observacao varchar(255) DEFAULT NULL,
  id_integracao int DEFAULT NULL,
  orcamento int DEFAULT NULL,
  sincronizado int DEFAULT 0,
  PRIMARY KEY (codigo),
  KEY pedido_id_integracao (id_integracao)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Instalment amounts are a floating-point column in the ERP; the order import
-- writes them in cents, the last instalment taking the remainder.
CREATE TABLE parcelas_pedido (
  codigo int NOT NULL AUTO_INCREMENT,
  pedido int NOT NULL,
  parcela int DEFAULT NULL,
  valor double DEFAULT NULL,
  valor2 double DEFAULT NULL,
  vencimento date DEFAULT NULL,
  PRIMARY KEY (codigo),
  KEY parcelas_pedido_pedido (pedido)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE items_pedido (
  codigo int NOT NULL AUTO_INCREMENT,
  pedido int NOT NULL,
  item int DEFAULT NULL,
  produto int DEFAULT NULL,
  tipo char(1) DEFAULT NULL,
  quantidade decimal(15,4) DEFAULT NULL,
  valor decimal(15,4) DEFAULT NULL,
  total decimal(15,4) DEFAULT NULL,
  desconto decimal(15,4) DEFAULT NULL,
  data datetime DEFAULT NULL,
  PRIMARY KEY (codigo),
  KEY items_pedido_pedido (pedido)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Payment plans and their instalment lines (periodo: days after the previous due date).
CREATE TABLE condicao (
  codigo int NOT NULL AUTO_INCREMENT,
  descricao varchar(50) DEFAULT NULL,
  empresa int DEFAULT NULL,
  ativo char(1) DEFAULT 'S',
  PRIMARY KEY (codigo)
) ENGINE=MyISAM DEFAULT CHARSET=latin1;

CREATE TABLE items_condicao (
  condicao int NOT NULL,
  ordem int NOT NULL,
  periodo int DEFAULT NULL,
  PRIMARY KEY (condicao, ordem)
) ENGINE=MyISAM DEFAULT CHARSET=latin1;

-- Activity log of the synchroniser. Messages come from both databases and the
-- network, so this table takes any text.
CREATE TABLE log_monitor (
  codigo int NOT NULL AUTO_INCREMENT,
  data date DEFAULT NULL,
  hora time DEFAULT NULL,
  monitor varchar(50) DEFAULT NULL,
  descricao varchar(3000) DEFAULT NULL,
  PRIMARY KEY (codigo)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
