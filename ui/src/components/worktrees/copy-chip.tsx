import { useTranslation } from 'react-i18next'
import { Button } from '@/components/ui/button'
import { Tooltip, TooltipContent, TooltipTrigger } from '@/components/ui/tooltip'
import { showToast } from '@/lib/show-toast'

/** A placeholder or variable name that explains itself on hover and is copied on a press. */
export function CopyChip({ text, description }: { text: string; description: string }) {
  const { t } = useTranslation()

  const copy = async () => {
    try {
      await navigator.clipboard.writeText(text)
      showToast.success(t('worktree.copied_env_var', { name: text }))
    } catch {
      showToast.error(t('worktree.copy_failed'))
    }
  }

  return (
    <Tooltip>
      <TooltipTrigger asChild>
        <Button variant="outline" size="xs" className="font-mono" onClick={() => void copy()}>
          {text}
        </Button>
      </TooltipTrigger>
      <TooltipContent side="top" className="max-w-xs">
        <p className="font-mono font-semibold">{text}</p>
        <p>{description}</p>
      </TooltipContent>
    </Tooltip>
  )
}
