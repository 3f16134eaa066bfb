import { memo, type Ref } from 'react'
import { useTranslation } from 'react-i18next'

/**
 * The column names, laid out on the same grid as the rows. The refs get the cells of the graph's
 * and the message's names, which span their columns.
 */
export const CommitListHeader = memo(function CommitListHeader({
  graphShown,
  graphCellRef,
  messageCellRef,
}: {
  graphShown: boolean
  graphCellRef?: Ref<HTMLSpanElement>
  messageCellRef?: Ref<HTMLSpanElement>
}) {
  const { t } = useTranslation()
  return (
    <div className="bg-muted/30 text-muted-foreground grid shrink-0 items-center gap-4 border-b px-4 py-1.5 text-xs font-medium [grid-template-columns:var(--commit-columns)]">
      {graphShown && (
        <span ref={graphCellRef} className="truncate">
          {t('repo.graph')}
        </span>
      )}
      <span>Hash</span>
      <span ref={messageCellRef} className="truncate">
        {t('repo.message')}
      </span>
      <span className="truncate">{t('repo.author')}</span>
      <span className="truncate">{t('repo.date')}</span>
    </div>
  )
})
